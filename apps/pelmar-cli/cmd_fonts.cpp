// pelmar-cli fonts: a specimen sheet of every face the program draws with.
//
// Each face is shown at the sizes the pieces use, twice: plain on a dark
// panel and with the contrast shadow on a light desktop-like ground, where
// the shadow matters. 22 and 23 units sit side by side because faces are
// hinted up to 22 pixels and unhinted above. The system faces are not read
// from disk, so the sheet shows the compiled-in stand-ins.
#include <cstdio>
#include <string>

#include "commands.h"
#include "gfx/canvas/canvas.h"
#include "gfx/canvas/png.h"
#include "gfx/fonts/load_fonts.h"
#include "gfx/text/text.h"

namespace {

struct Face {
    const char* Fields;
    const Font* Fonts::*Field;
};

constexpr Face faces[] = {
    {"Light", &Fonts::Light},     {"Regular", &Fonts::Regular}, {"Semi", &Fonts::Semi},
    {"HudM HudS HudB", &Fonts::HudM}, {"Term", &Fonts::Term},   {"Gauge", &Fonts::Gauge},
    {"GaugeB", &Fonts::GaugeB},   {"Stencil", &Fonts::Stencil}, {"CondS", &Fonts::CondS},
    {"CondB", &Fonts::CondB},     {"Plex", &Fonts::Plex},       {"Wide", &Fonts::Wide},
};

constexpr double width = 1480, margin = 16, columnW = (width - 3 * margin) / 2;
constexpr double titleH = 40, blockH = 150;

constexpr Color darkGround{22, 24, 30, 255}, lightGround{168, 190, 212, 255};
constexpr Color ink{255, 255, 255, 255}, label{255, 255, 255, 150};

const char* const smallSample = "CPU 42% \xC2\xB7 RAM 7.9 GB \xC2\xB7 12.4 Mb/s \xE2\x80\x93";
const char* const largeSample = "Pelmar 09:41 AVAWAY \xE2\x80\xA6";

// One face's samples in a column: 8, 11 and 16 on one line, 22 (hinted) and
// 23 (unhinted) side by side, then 40.
void samples(Canvas& c, const Font* font, double x, double y) {
    const Font* tag = c.F->Regular;
    double right = x + columnW - 10;
    auto sample = [&](double& pen, double baseline, std::string_view caption, double size, const char* text) {
        pen += Text(c, tag, caption, label, 0, 10, pen, baseline, 0) + 5;
        std::string fitted = Ellipsize(c, font, text, size, right - pen);
        pen += Text(c, font, fitted, ink, 0, size, pen, baseline, 0) + 16;
    };
    double pen = x + 10;
    sample(pen, y + 48, "8", 8, smallSample);
    sample(pen, y + 48, "11", 11, smallSample);
    sample(pen, y + 48, "16", 16, smallSample);
    pen = x + 10;
    sample(pen, y + 84, "22 hinted", 22, "AVAWAY 0123");
    sample(pen, y + 84, "23 unhinted", 23, "AVAWAY 0123");
    pen = x + 10;
    sample(pen, y + 134, "40", 40, largeSample);
}

}  // namespace

int cmdFonts(const Args& args) {
    if (args.size() != 1) {
        std::fputs("usage: pelmar-cli fonts OUT.png\n", stderr);
        return 2;
    }
    Fonts fonts = LoadFonts({}, {}, {});
    double height = titleH + blockH * std::size(faces) + margin;
    Canvas c = NewCanvas(&fonts, width, height, 1);
    c.RoundRect(darkGround, 0, 0, width, height, 0);
    Text(c, fonts.Semi, "Pelmar faces: plain on the left, with the contrast shadow on the right", ink, 0, 16,
         margin, 26, 0);

    double y = titleH;
    for (const Face& face : faces) {
        const Font* font = fonts.*face.Field;
        double left = margin, right = 2 * margin + columnW;
        c.RoundRect(lightGround, right, y, columnW, blockH - 8, 6);
        std::string heading = std::string(face.Fields) + "  \xE2\x80\x94  " + font->Name();
        Text(c, fonts.Regular, heading, label, 0, 12, left + 10, y + 16, 0);
        samples(c, font, left, y);
        c.Shadow = true;
        samples(c, font, right, y);
        c.Shadow = false;
        y += blockH;
    }

    if (Error err = WritePNG(args[0], *c.Img)) {
        std::fprintf(stderr, "pelmar-cli: %s\n", err.msg.c_str());
        return 1;
    }
    return 0;
}
