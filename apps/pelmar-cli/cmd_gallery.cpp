// pelmar-cli gallery: every source in every style on one sheet, drawn from
// the built-in demo data at a fixed instant, so the same build always
// makes the same picture. Rows are styles, columns are sources, each piece
// at its default size and visual.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "core/catalogue.h"
#include "core/config.h"
#include "core/data_set/data_set.h"
#include "core/styles.h"
#include "flags.h"
#include "gfx/canvas/png.h"
#include "gfx/fonts/load_fonts.h"
#include "gfx/text/text.h"
#include "render/piece/piece.h"

namespace {

constexpr const char* galleryUsage = "usage: pelmar-cli gallery OUT.png [--scale S]\n";

// Sheet geometry, logical units.
constexpr double margin = 24, gap = 18, rowLabelW = 150, titleH = 64, headerH = 30;
constexpr double maxScale = 4;

constexpr Color ink{255, 255, 255, 235}, ink2{255, 255, 255, 130};

PieceCfg galleryPiece(const SourceDef& src, const StyleDef& st) {
    PieceCfg p;
    p.Source = src.ID;
    p.Parts = defaultParts(src.ID);
    p.Style = st.ID;
    p.Hue = -1;
    return p;
}

// A dim desktop, lighter at the top, so that the translucent panels and
// the glows show as they would on a wallpaper.
void ground(Image& img) {
    for (int y = 0; y < img.H; ++y) {
        const double t = img.H > 1 ? double(y) / (img.H - 1) : 0;
        const uint8_t rgb[] = {uint8_t(44 - 20 * t), uint8_t(52 - 22 * t), uint8_t(66 - 26 * t)};
        uint8_t* p = img.at(0, y);
        for (int x = 0; x < img.W; ++x, p += 4) {
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = 255;
        }
    }
}

// Premultiplied source-over of `src` with its top-left corner at (x, y).
void place(Image& dst, const Image& src, int x, int y) {
    for (int sy = 0; sy < src.H; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.H) continue;
        for (int sx = 0; sx < src.W; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.W) continue;
            const uint8_t* s = src.at(sx, sy);
            uint8_t* d = dst.at(dx, dy);
            const unsigned keep = 255u - s[3];
            for (int c = 0; c < 4; ++c) d[c] = uint8_t(s[c] + (d[c] * keep + 127) / 255);
        }
    }
}

}  // namespace

int cmdGallery(const Args& args) {
    Flags f(args);
    const double scale = f.number("--scale", 1);
    const std::vector<std::string> pos = f.positional();
    if (!f.ok() || pos.size() != 1 || !(scale > 0) || scale > maxScale) {
        std::fprintf(stderr, "%s%s", f.error().c_str(), galleryUsage);
        return 2;
    }

    const std::span<const StyleDef> styles = Styles();
    const std::span<const SourceDef> sources = Sources();
    // Each column as wide as its widest piece, each row as high as its highest.
    std::vector<double> colW(sources.size(), 0), rowH(styles.size(), 0);
    for (size_t r = 0; r < styles.size(); ++r)
        for (size_t k = 0; k < sources.size(); ++k) {
            const PieceCfg p = galleryPiece(sources[k], styles[r]);
            const PieceCfg::Resolved res = p.Resolve(styles[r].ID);
            const SizeWH size = DefaultSize(p.Source, res.Visual, p.Parts, *res.Style);
            colW[k] = std::max(colW[k], size.W);
            rowH[r] = std::max(rowH[r], size.H);
        }
    double W = 2 * margin + rowLabelW, H = 2 * margin + titleH + headerH;
    for (double w : colW) W += w + gap;
    for (double h : rowH) H += h + gap;

    const Fonts fonts = LoadFonts({}, {}, {});
    Canvas sheet = NewCanvas(&fonts, W - gap, H - gap, scale);
    ground(*sheet.Img);
    Text(sheet, fonts.Semi, "Pelmar \u00b7 every source in every style", ink, 0, 22, margin, margin + 26, 0.4);
    Text(sheet, fonts.Regular, "Default parts, size and visual of each style; demo data at Friday 15 May 2026, 10:08:36",
         ink2, 0, 12, margin, margin + 46, 0);

    DataSet data;
    DemoData(data);
    RenderOpts o;
    o.defaultStyle = styles[0].ID;
    o.interactive = true;
    o.scale = scale;
    const Config defaults;
    o.sat = defaults.Sat;
    o.panel = defaults.PanelOpacity;
    o.shadow = defaults.Shadow;

    double x = margin + rowLabelW;
    const double headerY = margin + titleH;
    for (size_t k = 0; k < sources.size(); ++k) {
        Text(sheet, fonts.Semi, std::string(sources[k].Title), ink, 0, 13, x + 2, headerY + 16, 0.6);
        x += colW[k] + gap;
    }
    double y = headerY + headerH;
    for (size_t r = 0; r < styles.size(); ++r) {
        Text(sheet, fonts.Semi, std::string(styles[r].Name), ink, 0, 15, margin, y + 20, 0.3);
        Text(sheet, fonts.Regular, std::string(styles[r].ID), ink2, 0, 12, margin, y + 38, 0);
        x = margin + rowLabelW;
        for (size_t k = 0; k < sources.size(); ++k) {
            const PieceOut out = RenderPiece(galleryPiece(sources[k], styles[r]), data.D, fonts, o);
            place(*sheet.Img, *out.Img, int(std::lround(x * scale)), int(std::lround(y * scale)));
            x += colW[k] + gap;
        }
        y += rowH[r] + gap;
    }

    if (Error err = WritePNG(pos[0], *sheet.Img)) {
        std::fprintf(stderr, "pelmar-cli: %s\n", err.msg.c_str());
        return 1;
    }
    return 0;
}
