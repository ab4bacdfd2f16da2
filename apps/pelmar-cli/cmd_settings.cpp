// pelmar-cli settings and icon: the settings window's image with its hit
// regions, and the tray icon's picture, as the program draws them. The
// system interface faces are not read from disk; their compiled-in
// stand-ins draw the text.
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/config.h"
#include "core/json_write.h"
#include "core/num.h"
#include "flags.h"
#include "gfx/canvas/png.h"
#include "gfx/fonts/load_fonts.h"
#include "render/settings/settings.h"
#include "render/settings/settings_theme.h"
#include "render/tray/tray_icon.h"

namespace {

constexpr const char* settingsUsage =
    "usage: pelmar-cli settings --config C.json [--tab N] [--sel ID] [--hover HITID] [--active HITID]\n"
    "         [--edit] [--adapter LABEL] [--startup] [--version V] [--upd-state S] [--upd-msg TEXT]\n"
    "         [--upd-notes TEXT] [--upd-progress F] [--scale S] --out P.png\n";

// Scales past this would ask for canvases of hundreds of megabytes; real
// displays stop at 5 (480 DPI).
constexpr double maxScale = 8;

// {"id": ..., "x0": ..., ...} on one line.
std::string hitLine(const Hit& h) {
    std::string line = "{\"id\":";
    AppendJsonString(line, h.ID);
    const std::pair<const char*, double> fields[] = {{"x0", h.X0}, {"y0", h.Y0}, {"x1", h.X1},
                                                     {"y1", h.Y1}, {"t0", h.T0}, {"t1", h.T1}};
    for (const auto& [key, v] : fields) line += ",\"" + std::string(key) + "\":" + FormatFloat(v);
    return line + "}\n";
}

const PieceCfg* pieceByID(const Config& cfg, const std::string& id) {
    if (id.empty() || !cfg.Pieces) return nullptr;
    for (const auto& p : *cfg.Pieces)
        if (FormatInt(p->ID) == id) return p.get();
    return nullptr;
}

int writeImage(const std::string& path, const Image& img) {
    if (Error err = WritePNG(path, img)) {
        std::fprintf(stderr, "pelmar-cli: %s\n", err.msg.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int cmdSettings(const Args& args) {
    Flags f(args);
    const std::string configPath = f.text("--config"), out = f.text("--out");
    const double tab = f.number("--tab", 0), scale = f.number("--scale", 1);
    const std::string sel = f.text("--sel");
    UIState st;
    st.Hover = f.text("--hover");
    st.Active = f.text("--active");
    st.Edit = f.has("--edit");
    st.AdapterLabel = f.text("--adapter", "Auto");
    st.StartWithWin = f.has("--startup");
    st.Version = f.text("--version");
    st.UpdState = f.text("--upd-state");
    st.UpdMsg = f.text("--upd-msg");
    st.UpdNotes = f.text("--upd-notes");
    st.UpdProgress = f.number("--upd-progress", 0);
    const bool tabOK = tab == std::trunc(tab) && std::fabs(tab) < 1e9;
    if (!f.positional().empty() || !f.ok() || configPath.empty() || out.empty() || !tabOK || !(scale > 0) ||
        scale > maxScale) {
        std::fprintf(stderr, "%s%s", f.error().c_str(), settingsUsage);
        return 2;
    }
    st.Tab = int(tab);

    const Config cfg = LoadConfig(configPath);
    st.Sel = pieceByID(cfg, sel);
    const Fonts fonts = LoadFonts({}, {}, {});
    const SettingsOut img = RenderSettings(cfg, fonts, scale, st);
    if (int rc = writeImage(out, *img.Img)) return rc;
    for (const Hit& h : img.Hits) std::fputs(hitLine(h).c_str(), stdout);
    return 0;
}

// The sizes the program's icon file holds: the small and large icon sizes
// of the common DPIs, and the large tile.
constexpr int kIconFileSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

int cmdIcon(const Args& args) {
    Flags f(args);
    const std::string configPath = f.text("--config"), out = f.text("--out"), ico = f.text("--ico");
    const double px = f.number("--px", 0);
    const bool onePicture = !out.empty() && px == std::trunc(px) && px >= 1 && px <= 256;
    if (!f.positional().empty() || !f.ok() || (ico.empty() == !onePicture) || (!ico.empty() && px != 0)) {
        std::fprintf(stderr,
                     "%susage: pelmar-cli icon [--config C.json] --px N --out P.png  (N from 1 to 256)\n"
                     "       pelmar-cli icon [--config C.json] --ico P.ico\n",
                     f.error().c_str());
        return 2;
    }
    // Without a configuration file, the defaults' colours.
    const Config cfg = LoadConfig(configPath);
    const Fonts fonts = LoadFonts({}, {}, {});
    if (onePicture) return writeImage(out, *RenderIcon(fonts, int(px), uiTheme(cfg)));

    std::vector<std::shared_ptr<Image>> pictures;
    std::vector<const Image*> images;
    for (int size : kIconFileSizes) {
        pictures.push_back(RenderIcon(fonts, size, uiTheme(cfg)));
        images.push_back(pictures.back().get());
    }
    if (Error err = WriteICO(ico, images)) {
        std::fprintf(stderr, "pelmar-cli: %s\n", err.msg.c_str());
        return 1;
    }
    return 0;
}
