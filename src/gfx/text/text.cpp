#include "gfx/text/text.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "gfx/text/fonts.h"

namespace {

SizedFace* faceAt(const Canvas& c, const Font* font, double size) {
    return c.F ? c.F->face(font, size * c.S) : nullptr;
}

// The code point at byte i of s, moving i past it. A byte that starts no
// well-formed sequence is one U+FFFD.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    size_t n = Utf8SeqLen(s, i);
    if (n == 0) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = Utf8Decode(s.substr(i, n));
    i += n;
    return cp;
}

// Pen travel over the text in 26.6 pixels: advances plus pair kerning.
int64_t kernedAdvance(SizedFace& f, std::string_view s) {
    int64_t w = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        bool first = i == 0;
        const SizedFace::Glyph& g = f.glyph(nextCodePoint(s, i));
        if (!first) w += f.kern(prev, g.Index);
        w += g.Advance;
        prev = g.Index;
    }
    return w;
}

double measureOn(SizedFace& f, double scale, std::string_view s, double tracking) {
    if (tracking == 0) return double(kernedAdvance(f, s)) / 64 / scale;
    int64_t w = 0;
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) w += f.glyph(nextCodePoint(s, i)).Advance;
    double width = double(w) / 64 / scale;
    if (n > 1) width += tracking * double(n - 1);
    return width;
}

// A pixel position rounded to nearest, halves away from zero; false when v is
// not a finite number in a range where pixels can be addressed.
bool toPixel(double v, int& out) {
    if (!(std::fabs(v) < 1e9)) return false;
    out = int(std::lround(v));
    return true;
}

// Coverage masks over the image at their clipped positions, blended with the
// canvas's own rule.
void drawGlyph(Image& img, SizedFace& f, uint32_t index, int64_t penX26, int penY, Color col) {
    int64_t whole = penX26 >> 6;  // floor
    int phase = int(((penX26 & 63) + 8) >> 4);
    if (phase == SizedFace::Phases) {
        ++whole;
        phase = 0;
    }
    SizedFace::Mask m = f.mask(index, phase);
    if (m.W == 0 || m.H == 0) return;
    int64_t left = whole + m.Left, top = int64_t(penY) - m.Top;
    int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + m.W, img.W);
    int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + m.H, img.H);
    if (x0 >= x1) return;
    // Through the zero padding of the rows up to a multiple of four pixels
    // when the image has room: zero coverage leaves a pixel as it was, and
    // whole groups of four blend fastest.
    const int64_t stride = m.Stride(), from = x0 - left;
    int64_t n = x1 - x0;
    if (const int64_t padded = (n + 3) & ~int64_t(3); from + padded <= stride && x0 + padded <= img.W) n = padded;
    for (int64_t y = y0; y < y1; ++y)
        blendCoverage(img.at(int(x0), int(y)), m.Cov + (y - top) * stride + from, int(n), col);
}

// One pass of the text from a whole-pixel pen. `kerned` draws the string in
// one go with pair kerning; otherwise each character stands alone and the
// pen moves on by its advance plus trackStep (26.6).
void drawRun(Image& img, SizedFace& f, std::string_view s, Color col, int penX, int penY, bool kerned,
             int64_t trackStep) {
    if (col.A == 0) return;
    int64_t x = int64_t(penX) * 64;
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        bool first = i == 0;
        const SizedFace::Glyph& g = f.glyph(nextCodePoint(s, i));
        if (kerned && !first) x += f.kern(prev, g.Index);
        drawGlyph(img, f, g.Index, x, penY, col);
        x += g.Advance + trackStep;
        prev = g.Index;
    }
}

}  // namespace

double Measure(const Canvas& c, const Font* font, std::string_view text, double size, double tracking) {
    SizedFace* f = faceAt(c, font, size);
    if (!f || text.empty()) return 0;
    return measureOn(*f, c.S, text, tracking);
}

double Text(Canvas& c, const Font* font, std::string_view text, Color col, int align, double size, double x,
            double y, double tracking) {
    SizedFace* f = faceAt(c, font, size);
    if (!f || text.empty() || !c.Img) return 0;
    double width = measureOn(*f, c.S, text, tracking);
    if (align == 1) x -= width / 2;
    else if (align == 2) x -= width;

    bool kerned = tracking == 0;
    // Tracking in 26.6 pixels, truncated; the bound keeps absurd values from
    // overflowing the pen.
    int64_t trackStep = kerned ? 0 : int64_t(std::clamp(std::trunc(c.S * tracking * 64), -1e12, 1e12));
    double px = x * c.S, py = y * c.S;
    Image& img = *c.Img;
    int penX, penY;
    if (c.Shadow) {
        // Offset down-right at 150/255 of the colour's alpha, then straight
        // down at half that, so light text stays readable on light desktops.
        int d = std::max(1, int(std::lround(c.S)));
        uint8_t sa = uint8_t(col.A * 150 / 255);
        if (toPixel(px + d, penX) && toPixel(py + d, penY))
            drawRun(img, *f, text, {0, 0, 0, sa}, penX, penY, kerned, trackStep);
        if (toPixel(px, penX) && toPixel(py + d, penY))
            drawRun(img, *f, text, {0, 0, 0, uint8_t(sa / 2)}, penX, penY, kerned, trackStep);
    }
    if (toPixel(px, penX) && toPixel(py, penY)) drawRun(img, *f, text, col, penX, penY, kerned, trackStep);
    return width;
}

std::string Ellipsize(const Canvas& c, const Font* font, std::string_view text, double size, double maxW) {
    SizedFace* f = faceAt(c, font, size);
    // Without a face every text measures 0.
    if (!f) return maxW >= 0 ? std::string(text) : std::string();
    auto fits = [&](int64_t w26) { return double(w26) / 64 / c.S <= maxW; };
    if (fits(kernedAdvance(*f, text))) return std::string(text);

    std::string_view ellipsis = f->glyph(0x2026).Index ? "\u2026" : "...";
    int64_t ellipsisW = kernedAdvance(*f, ellipsis);
    size_t at = 0;
    uint32_t ellipsisFirst = f->glyph(nextCodePoint(ellipsis, at)).Index;

    // Dropping characters from the end until prefix + ellipsis fits keeps the
    // longest prefix that fits; one pass forward finds it, measuring each
    // prefix once.
    size_t best = std::string_view::npos;
    int64_t prefixW = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        int64_t joined = prefixW + (i > 0 ? f->kern(prev, ellipsisFirst) : 0) + ellipsisW;
        if (fits(joined)) best = i;
        bool first = i == 0;
        const SizedFace::Glyph& g = f->glyph(nextCodePoint(text, i));
        if (!first) prefixW += f->kern(prev, g.Index);
        prefixW += g.Advance;
        prev = g.Index;
    }
    if (best == std::string_view::npos) return {};
    return std::string(text.substr(0, best)).append(ellipsis);
}

std::vector<std::string> wrap(const Canvas& c, const Font* font, std::string_view text, int maxLines, double size,
                              double maxW) {
    std::vector<std::string> lines;
    if (maxLines < 1) return lines;
    auto isSpace = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    std::string line, candidate;
    size_t i = 0;
    while (true) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size()) break;
        size_t end = i;
        while (end < text.size() && !isSpace(text[end])) ++end;
        std::string_view word = text.substr(i, end - i);
        i = end;

        candidate = line;
        if (!candidate.empty()) candidate += ' ';
        candidate += word;
        if (!line.empty() && Measure(c, font, candidate, size, 0) > maxW) {
            lines.push_back(std::move(line));
            line.clear();
            if (int(lines.size()) == maxLines) break;
            line = word;
        } else {
            line.swap(candidate);
        }
    }
    if (!line.empty() && int(lines.size()) < maxLines) lines.push_back(std::move(line));
    if (int(lines.size()) == maxLines) lines.back() = Ellipsize(c, font, lines.back(), size, maxW);
    return lines;
}

double fitSize(const Canvas& c, const Font* font, std::string_view text, double maxW, double size, double cap) {
    double s = std::min(size, cap);
    double w = Measure(c, font, text, s, 0);
    if (w > maxW && w > 0) return s * maxW / w;
    return s;
}
