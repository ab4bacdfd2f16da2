#include "app/tray.h"

#include "app/widgets.h"
#include "core/utf16.h"
#include "render/settings/settings_theme.h"
#include "render/tray/tray_icon.h"
#include "render/tray/tray_tip.h"

plat::Icon makeIcon(const app& a) {
    const int px = IconPx(plat::smallIconSize(), unsigned(systemDPI()));
    const std::shared_ptr<Image> img = RenderIcon(a.fonts, px, uiTheme(a.cfg));
    return plat::makeIcon(img->Pix.data(), img->W, img->H);
}

void addTray(app& a) {
    if (a.cfg.HideTray || a.trayShown) return;
    a.trayShown = true;
    if (a.trayIcon == 0) a.trayIcon = makeIcon(a);
    // A shell that is not running yet refuses; "TaskbarCreated" adds the
    // icon once it is.
    constexpr std::string_view kFirstTip = "Pelmar";
    a.trayTip = plat::trayAdd(a.main, a.trayIcon, kFirstTip) ? kFirstTip : "";
}

void removeTray(app& a) {
    if (!a.trayShown) return;
    a.trayShown = false;
    plat::trayRemove(a.main);
    plat::destroyIcon(a.trayIcon);
    a.trayIcon = 0;
}

void refreshTrayIcon(app& a) {
    if (!a.trayShown) return;
    const plat::Icon old = a.trayIcon;
    a.trayIcon = makeIcon(a);
    plat::traySetIcon(a.main, a.trayIcon);
    // Only now: the shell shows the old picture until it has the new one.
    plat::destroyIcon(old);
}

void updateTrayTip(app& a) {
    if (!a.trayShown) return;
    std::string tip = Utf8FromUtf16(TrayTip(a.cfg, a.last, a.d.Flagged));
    // Each tip sent costs the shell a round trip; the same text again
    // would change nothing on screen.
    if (tip == a.trayTip) return;
    a.trayTip = plat::traySetTip(a.main, tip) ? std::move(tip) : std::string();
}
