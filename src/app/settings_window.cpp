// Opening, placing, drawing and closing the settings window.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/settings.h"
#include "app/start_with_windows.h"
#include "app/tray.h"
#include "app/widgets.h"
#include "render/piece/series.h"

namespace {

// Layered for per-pixel alpha, no taskbar button, above other windows.
constexpr uint32_t kSettingsStyle = plat::kExLayered | plat::kExToolWindow | plat::kExTopmost;
// The window never sits closer than this to the top of the work area.
constexpr int32_t kTopMargin = 8;

}  // namespace

bool settingsOpen(const app& a) { return a.set != nullptr; }

plat::Point settingsPlace() {
    const plat::Point c = plat::cursorPos();
    const plat::IRect work = monitorFor({c.x, c.y, c.x + 1, c.y + 1}).work;
    const double s = systemDPI() / 96;
    const int32_t w = int32_t(std::floor(kSettingsWidth * s));
    const int32_t h = int32_t(std::floor(kSettingsPlacedHeight * s));
    // Integer division truncates: the same pixel on every system.
    return {work.left + (work.width() - w) / 2, std::max(work.top + kTopMargin, work.top + (work.height() - h) / 2)};
}

void openSettings(app& a, int tab) {
    a.settab = tab;
    if (a.set) {
        a.set->st.Tab = tab;
        renderSettings(a);
        plat::activateWindow(a.set->hwnd);
        return;
    }
    const plat::Point at = settingsPlace();
    plat::WindowSpec spec;
    spec.title = std::string(kSettingsTitle);
    spec.exStyle = kSettingsStyle;
    spec.pos = at;
    const plat::Window w = plat::createWindow(spec);
    if (w == 0) return;
    a.set = std::make_unique<settingsWin>();
    a.set->hwnd = w;
    a.set->st.Tab = tab;
    a.set->st.StartWithWin = startupEnabled();
    a.set->st.SessionName = plat::sessionName();
    renderSettings(a, &at);  // gives the window its real size
    plat::activateWindow(w);
}

void closeSettings(app& a) {
    if (!a.set) return;
    std::unique_ptr<settingsWin> s = std::move(a.set);
    plat::destroyWindow(s->hwnd);
    s->sf.free();
    // Closed in the middle of a slider drag (Escape, or a command from
    // elsewhere): the value the widgets show is kept as a release keeps it.
    if (!s->st.Active.empty()) {
        save(a);
        refreshTrayIcon(a);
        renderAll(a);
    }
}

void renderSettings(app& a, const plat::Point* pos) {
    if (!a.set) return;
    settingsWin& s = *a.set;
    s.st.AdapterLabel = a.cfg.Adapter.empty() ? std::string("Auto") : CleanName(a.cfg.Adapter);
    s.st.Sel = selectedPiece(a).get();
    s.st.Edit = a.edit;
    updateUI(a, s.st);
    SettingsOut out = RenderSettings(a.cfg, a.fonts, dpiFor(s.hwnd) / 96, s.st);
    s.hits = std::move(out.Hits);
    if (out.Img) s.sf.present(s.hwnd, *out.Img, 255, pos);
}

void showStartupState(app& a, bool on) {
    if (a.set) a.set->st.StartWithWin = on;
}
