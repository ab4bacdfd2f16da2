// The software canvas: an RGBA image with a scale factor, on which callers
// place anti-aliased shapes in logical units.
//
// Images hold premultiplied RGBA bytes, rows top to bottom. Colours passed in
// are non-premultiplied. Operations whose names end in "Px" take device pixels;
// the others take logical units and multiply by the canvas scale `S` (ring
// thicknesses excepted, which are device pixels).
//
// Upper-case operations are methods of Canvas; lower-case ones are free
// functions that take the canvas first when they draw on it or need its scale.
//
// Every filled shape becomes polygons in device pixels that one coverage pass
// of the shared rasterizer (gfx/raster.h) turns into blended pixels. The
// rasterizer and the canvas's scratch polygon lists are per thread, so drawing
// needs no locks; a shader must not draw while it is being called.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "gfx/canvas/raster.h"
#include "gfx/color/color.h"

struct Fonts;

struct P {
    double X = 0, Y = 0;
};

struct Rect {
    double X = 0, Y = 0, W = 0, H = 0;
    // Too small to draw anything in.
    bool Empty() const { return W <= 1 || H <= 1; }
    Rect Inset(double d) const { return {X + d, Y + d, W - 2 * d, H - 2 * d}; }
};

// Premultiplied RGBA, 4 bytes a pixel, rows top to bottom, no padding.
struct Image {
    int W = 0, H = 0;
    std::vector<uint8_t> Pix;

    Image() = default;
    Image(int w, int h) : W(w), H(h), Pix(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return Pix.data() + (size_t(y) * size_t(W) + size_t(x)) * 4; }
    const uint8_t* at(int x, int y) const { return Pix.data() + (size_t(y) * size_t(W) + size_t(x)) * 4; }
};

// Several polygons in one flat point list. Building a stroke's hundreds of
// pieces then reuses two vectors instead of allocating one per piece.
struct Polys {
    std::vector<P> Pts;
    std::vector<size_t> Ends;  // polygon k is Pts[Ends[k-1], Ends[k]), Ends[-1] being 0

    void clear() {
        Pts.clear();
        Ends.clear();
    }
    size_t size() const { return Ends.size(); }
    std::span<const P> operator[](size_t k) const {
        size_t from = k == 0 ? 0 : Ends[k - 1];
        return {Pts.data() + from, Ends[k] - from};
    }
    // Appends a polygon of n points for the caller to fill in. The span is
    // valid until the next append.
    std::span<P> add(size_t n) {
        size_t from = Pts.size();
        Pts.resize(from + n);
        Ends.push_back(Pts.size());
        return {Pts.data() + from, n};
    }
};

// A shader gives the colour of the image pixel (x, y); its alpha weighs the
// coverage exactly as a plain colour's alpha does.
template <class F>
concept Shader = std::is_invocable_r_v<Color, F&, int, int>;

struct Canvas {
    std::shared_ptr<Image> Img;  // the image drawn on
    double S = 1;              // device pixels per logical unit
    const Fonts* F = nullptr;  // faces for the text operations
    bool Shadow = false;       // text gets a dark contrast shadow

    // Filled rectangle with corner radius r. Nothing for w ≤ 0 or h ≤ 0.
    void RoundRect(Color c, double x, double y, double w, double h, double r);
    // RoundRect whose pixels take their colour from the shader.
    template <Shader Sh>
    void RoundRectShade(Sh&& shader, double x, double y, double w, double h, double r);
    // Outline of RoundRect(x, y, w, h, r), t device pixels thick. The inner
    // edge is the outline inset by t / S with radius max(0, r - t / S); a ring
    // too thick to leave an inside is filled solid. Nothing for w, h or t ≤ 0.
    void RoundRing(Color c, double x, double y, double w, double h, double r, double t);
    // Filled disc of max(16, min(64, 2·S·r)) vertices.
    void Circle(Color c, double cx, double cy, double r);
    // Filled polygon through the points, closed automatically.
    void Poly(std::span<const P> pts, Color c);
    // Polyline with round joins and ends; nothing for width ≤ 0.
    void Stroke(std::span<const P> pts, Color c, double width);
    // One hard-edged pixel row at round(y·S), columns round(x0·S) up to but
    // excluding round(x1·S), each blended at full coverage.
    void HLine(Color c, double x0, double x1, double y);
    // The column counterpart of HLine.
    void VLine(Color c, double x, double y0, double y1);
    // The top ceil(h·S) rows as a new image, or the canvas image itself when
    // that is all of it.
    std::shared_ptr<Image> Crop(double h) const;
};

// A transparent canvas of ceil(w·s) by ceil(h·s) pixels.
Canvas NewCanvas(const Fonts* fonts, double w, double h, double s);

// ---- Geometry (pure) ----

// Twice the signed area: the sum over edges of X[i]·Y[i+1] − X[i+1]·Y[i].
double signedArea(std::span<const P> pts);
// Reverses the points in place unless they already wind the requested way:
// positive means signedArea > 0, negative means signedArea ≤ 0.
void orient(std::span<P> pts, bool positive);
// Appends max(8, |a1 − a0|·r / 3) + 1 points (at most 65537) of the arc of
// radius r from angle a0 to a1, in the caller's units.
void arcPts(std::vector<P>& out, double cx, double cy, double r, double a0, double a1);
// Appends an n-gon in pixels, vertex i at angle 2π·i/n, positive winding.
std::span<P> circlePx(Polys& out, int n, double cx, double cy, double r);
// Appends the polygons of a stroke in pixels: a quadrilateral per segment of
// at least 1e-6 px and a 10-gon at every point. Nothing for width ≤ 0.
void strokePx(Polys& out, std::span<const P> pts, double width);

// ---- Geometry in the canvas's scale ----

// Appends the 36-point rounded-rectangle outline (logical arguments) in
// pixels, positive winding. The radius is clamped into [0, min(w, h)·S / 2].
std::span<P> rrPoly(const Canvas& c, Polys& out, double x, double y, double w, double h, double r);
// Appends the points multiplied by S as one polygon.
std::span<P> scalePts(const Canvas& c, Polys& out, std::span<const P> pts);

// ---- Logical drawing operations ----

// Ring sector between radii r0 and r1 (either order) from angle a0 to a1;
// nothing when a1 − a0 < 0.001.
void arcBand(Canvas& c, Color col, double cx, double cy, double r0, double r1, double a0, double a1);
// Small solid triangle centred on (x, y), 8 wide, pointing up or down.
void arrow(Canvas& c, bool up, Color col, double x, double y);
// Stripes leaning right, one every `step` along x, clipped to the rectangle,
// filled together: where stripes touch or overlap they saturate, as one shape.
void hatch(Canvas& c, Color col, double x, double y, double w, double h, double step, double width);

// ---- Pixel operations ----

// Fills all polygons together in one coverage pass: overlaps of the same
// winding saturate, opposite windings cancel. Polygons of fewer than 3 points
// are skipped; a fill whose bounding box passes 2^24 pixels, or that has a
// coordinate that is not finite, draws nothing.
void fillPx(Canvas& c, const Polys& polys, Color col);
template <Shader Sh>
void fillPx(Canvas& c, const Polys& polys, Sh&& shader);

// A colour that changes only from row to row (vertical gradients).
template <class F>
concept RowShader = std::is_invocable_r_v<Color, F&, int>;

// fillPx with a shader of the row alone: asked once per row, and the row is
// then blended run by run like a plain colour.
template <RowShader Sh>
void fillPxRows(Canvas& c, const Polys& polys, Sh&& rowColour);

// fillPx with a colour per device column: column x0 + i takes cols[i], and
// columns outside the table stay clear. Each run of columns of one colour
// is blended like a plain colour (bars side by side, one pass for all).
void fillPxColumns(Canvas& c, const Polys& polys, std::span<const Color> cols, int x0);

// Blends every span of a coverage row in one colour.
void blendRow(Image& img, const CoverageRow& row, Color col);

// Source-over of a non-premultiplied colour at coverage cov (0-255) onto the
// premultiplied pixel, rounded to nearest; pixels outside the image are left.
inline void blendPx(Image& img, int x, int y, Color c, uint8_t cov) {
    if (unsigned(x) >= unsigned(img.W) || unsigned(y) >= unsigned(img.H)) return;
    unsigned a = unsigned(cov) * c.A / 255;
    if (a == 0) return;
    unsigned ia = 255 - a;
    uint8_t* p = img.at(x, y);
    p[0] = uint8_t((a * c.R + p[0] * ia + 127) / 255);
    p[1] = uint8_t((a * c.G + p[1] * ia + 127) / 255);
    p[2] = uint8_t((a * c.B + p[2] * ia + 127) / 255);
    p[3] = uint8_t((a * 255 + p[3] * ia + 127) / 255);
}

// blendPx along one row: the i-th of the n pixels at p takes coverage
// cov[i]. The caller keeps the pixels inside the image.
void blendCoverage(uint8_t* p, const uint8_t* cov, int n, Color c);

// Anti-aliased disc (or square) of radius r centred on (cx, cy) in pixels,
// computed per pixel without the rasterizer.
void dotPx(Canvas& c, Color col, bool square, double cx, double cy, double r);
// The same on a bare image, for layers drawn outside any canvas.
void dotPx(Image& img, Color col, bool square, double cx, double cy, double r);
// Whether any of the bytes is not zero. Most rows of a content layer are
// empty, and this is how they are told apart quickly.
bool anyNonZero(const uint8_t* p, size_t bytes);
// Composites premultiplied RGBA bytes of the same layout over the image, for
// as many pixels as both hold.
void overPremul(Image& dst, std::span<const uint8_t> src);
// The same over one run of pixels.
void overPremul(uint8_t* dst, const uint8_t* src, size_t pixels);
// overPremul that also zeroes the source pixels it lays on: a reused
// scratch layer is then transparent again for its next use without a
// clearing pass over all of it.
void overPremulTake(Image& dst, std::span<uint8_t> src);
// The same over one run of pixels.
void overPremulTake(uint8_t* dst, uint8_t* src, size_t pixels);

// ---- Templates ----

namespace canvas_detail {
// The per-thread polygon list that the shape methods build into.
Polys& shapeScratch();
// Rasterizes the polygons for the image; null when there is nothing to draw.
CoverageRaster* rasterize(const Image& img, const Polys& polys);
}  // namespace canvas_detail

template <Shader Sh>
void fillPx(Canvas& c, const Polys& polys, Sh&& shader) {
    Image& img = *c.Img;
    CoverageRaster* r = canvas_detail::rasterize(img, polys);
    if (!r) return;
    CoverageRow row;
    while (r->next(row)) {
        for (const CoverageSpan& s : row.Spans)
            for (int x = s.X; x < s.X + s.N; ++x) blendPx(img, x, row.Y, shader(x, row.Y), s.at(x));
    }
}

template <RowShader Sh>
void fillPxRows(Canvas& c, const Polys& polys, Sh&& rowColour) {
    CoverageRaster* r = canvas_detail::rasterize(*c.Img, polys);
    if (!r) return;
    CoverageRow row;
    while (r->next(row)) blendRow(*c.Img, row, rowColour(row.Y));
}

template <Shader Sh>
void Canvas::RoundRectShade(Sh&& shader, double x, double y, double w, double h, double r) {
    if (!(w > 0 && h > 0)) return;
    Polys& ps = canvas_detail::shapeScratch();
    ps.clear();
    rrPoly(*this, ps, x, y, w, h, r);
    fillPx(*this, ps, shader);
}
