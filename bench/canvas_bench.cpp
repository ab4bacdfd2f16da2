// Canvas fills on a 300 × 160 piece at scale 1 and 1.5, each shape also drawn
// with Cairo (image surface, ARGB32, default antialias) when it is available,
// so every run ends with a table of our time ÷ Cairo's time per shape.
//
// The "allocs" column is the number of operator new calls per drawn shape in
// the steady state: the fills are meant to allocate nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "cpu_time_reporter.h"
#include "gfx/canvas/canvas.h"

#ifdef PELMAR_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr double pieceW = 300, pieceH = 160;
constexpr double pi = std::numbers::pi;

const Color fillCol{60, 160, 230, 200}, lineCol{255, 220, 120, 255}, hatchCol{255, 255, 255, 40};

// A graph line of 90 samples across the piece.
std::vector<P> strokePoints() {
    std::vector<P> pts;
    // x runs from 5 (i = 0) to 295 (i = 89) and y stays within 80 ± 65, so the line keeps inside
    // the piece.
    for (int i = 0; i < 90; ++i) pts.push_back({5 + i * 290.0 / 89, 80 + 55 * std::sin(i * 0.21) + 10 * std::sin(i * 1.3)});
    return pts;
}

// A filled graph area: 38 samples and the two bottom corners.
std::vector<P> polyPoints() {
    std::vector<P> pts;
    for (int i = 0; i < 38; ++i) pts.push_back({5 + i * 290.0 / 37, 60 + 40 * std::sin(i * 0.33)});
    // Right corner before left, so the outline goes round without crossing itself.
    pts.push_back({295, 155});
    pts.push_back({5, 155});
    return pts;
}

// Indexes shapeNames, so both lists need the same order.
enum Shape { roundRect, roundRing, circle, stroke, poly, hatching };
const char* const shapeNames[] = {"RoundRect", "RoundRing", "Circle", "Stroke90", "Poly40", "Hatch"};

// Key for allocsPerShape and stem of the registered names. A scale other than 1 is written as 1.5,
// so a third scale would need its own text.
std::string caseName(Shape shape, double scale) { return std::string(shapeNames[shape]) + "/scale:" + (scale == 1 ? "1" : "1.5"); }

// operator new calls per drawn shape, by case, for the closing table.
std::map<std::string, double> allocsPerShape;

// Draws over what the canvas holds: nothing is cleared between rounds, and drawCairo does the
// same.
void drawOurs(Canvas& c, Shape shape, const std::vector<P>& line, const std::vector<P>& area) {
    switch (shape) {
        case roundRect: c.RoundRect(fillCol, 0, 0, pieceW, pieceH, 14); break;
        case roundRing: c.RoundRing(fillCol, 0, 0, pieceW, pieceH, 14, 1.5); break;
        case circle: c.Circle(fillCol, 150, 80, 60); break;
        case stroke: c.Stroke(line, lineCol, 1.6); break;
        case poly: c.Poly(area, fillCol); break;
        case hatching: hatch(c, hatchCol, 0, 0, pieceW, pieceH, 4, 1.6); break;
    }
}

void benchOurs(benchmark::State& state, Shape shape, double scale) {
    Canvas c = NewCanvas(nullptr, pieceW, pieceH, scale);
    const std::vector<P> line = strokePoints(), area = polyPoints();
    drawOurs(c, shape, line, area);  // warm the shared buffers
    // Taken after the warm-up draw and the point lists, so their allocations stay out of the
    // count.
    const size_t before = allocationCount();
    for (auto _ : state) {
        drawOurs(c, shape, line, area);
        benchmark::DoNotOptimize(c.Img->Pix.data());
    }
    // 2000 calls in 1000 rounds give 2.00. The library may run this function several times with
    // growing round counts; the last figure stays.
    allocsPerShape[caseName(shape, scale)] = double(allocationCount() - before) / double(state.iterations());
}

#ifdef PELMAR_BENCH_CAIRO
// Cairo's angles grow from +x towards +y, so the arcs go from the top right corner down and round,
// and cairo_arc joins them with the straight edges. The new sub-path avoids a line from an earlier
// outline, which matters for the ring's second rectangle.
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Half the shorter side is the largest radius that fits: 80 for 300 × 160, so 14 passes
    // unchanged.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0); }

void polyPath(cairo_t* cr, const P* pts, size_t n) {
    cairo_move_to(cr, pts[0].X, pts[0].Y);
    for (size_t i = 1; i < n; ++i) cairo_line_to(cr, pts[i].X, pts[i].Y);
    cairo_close_path(cr);
}

void drawCairo(cairo_t* cr, Shape shape, double scale, const std::vector<P>& line, const std::vector<P>& area) {
    switch (shape) {
        case roundRect:
            setColor(cr, fillCol);
            roundedRectPath(cr, 0, 0, pieceW, pieceH, 14);
            cairo_fill(cr);
            break;
        case roundRing: {
            // Cancels cairo_scale: at scale 1.5 the margin is 1 unit, which becomes 1.5 pixels
            // again.
            const double m = 1.5 / scale;
            setColor(cr, fillCol);
            // Both outlines run the same way, so the winding rule would fill the middle too;
            // even-odd leaves it empty.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            roundedRectPath(cr, 0, 0, pieceW, pieceH, 14);
            roundedRectPath(cr, m, m, pieceW - 2 * m, pieceH - 2 * m, 14 - m);
            cairo_fill(cr);
            // The context lives on into the next round, so the default rule is put back.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            break;
        }
        case circle:
            setColor(cr, fillCol);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 150, 80, 60, 0, 2 * pi);
            cairo_fill(cr);
            break;
        case stroke:
            setColor(cr, lineCol);
            cairo_set_line_width(cr, 1.6);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, line[0].X, line[0].Y);
            for (size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].X, line[i].Y);
            cairo_stroke(cr);
            break;
        case poly:
            setColor(cr, fillCol);
            polyPath(cr, area.data(), area.size());
            cairo_fill(cr);
            break;
        case hatching: {
            // The same clamped stripes as hatch(), one fill each.
            setColor(cr, hatchCol);
            const double x = 0, y = 0, w = pieceW, h = pieceH;
            auto clampX = [&](double v) { return std::clamp(v, x, x + w); };
            // A stripe leans from g at the bottom to g + h at the top, so the first starts h left
            // of the piece: g = -160 meets the top edge at x = 0.
            for (double g = x - h; g < x + w; g += 4) {
                const P s[4] = {{clampX(g + h), y}, {clampX(g + h + 1.6), y}, {clampX(g + 1.6), y + h}, {clampX(g), y + h}};
                // Clamping can flatten one end: at g = 200 the top shrinks to a point at 300, but
                // the bottom still spans 200 to 201.6, so the stripe is drawn.
                if (s[1].X - s[0].X < 0.05 && s[2].X - s[3].X < 0.05) continue;
                polyPath(cr, s, 4);
                cairo_fill(cr);
            }
            break;
        }
    }
}

void benchCairo(benchmark::State& state, Shape shape, double scale) {
    // Pixels, rounded up: 450 × 240 at scale 1.5. cairo_scale then lets the shapes keep their
    // piece coordinates.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(pieceW * scale)), int(std::ceil(pieceH * scale)));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    const std::vector<P> line = strokePoints(), area = polyPoints();
    // One draw outside the timing, as in benchOurs, keeps first-use costs out.
    drawCairo(cr, shape, scale, line, area);
    for (auto _ : state) {
        drawCairo(cr, shape, scale, line, area);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
#endif

// Our time ÷ Cairo's for each case, with the allocations per shape.
void printRatios(const CpuTimeReporter::Times& cpu) {
    std::printf("\n%-22s %12s %12s %8s %8s\n", "case", "ours (us)", "cairo (us)", "ratio", "allocs");
    for (const auto& [name, ours] : cpu) {
        // Circle/scale:1/pelmar is cut to Circle/scale:1, which finds its Cairo partner and its
        // allocations; the Cairo entries themselves are passed over.
        const size_t cut = name.rfind("/pelmar");
        if (cut == std::string::npos) continue;
        const std::string shape = name.substr(0, cut);
        const auto cairo = cpu.find(shape + "/cairo");
        // Without a Cairo time, for instance when a filter left that case out, dashes are printed.
        // 20 us against 40 us gives 0.50: below 1, Canvas took less time.
        if (cairo != cpu.end() && cairo->second > 0)
            std::printf("%-22s %12.2f %12.2f %8.2f %8.2f\n", shape.c_str(), ours, cairo->second, ours / cairo->second,
                        allocsPerShape[shape]);
        else
            std::printf("%-22s %12.2f %12s %8s %8.2f\n", shape.c_str(), ours, "-", "-", allocsPerShape[shape]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (Shape shape : {roundRect, roundRing, circle, stroke, poly, hatching})
        for (double scale : {1.0, 1.5}) {
            // Both drawings of a case use the same unit, since printRatios divides the times as
            // they come.
            benchmark::RegisterBenchmark((caseName(shape, scale) + "/pelmar").c_str(), benchOurs, shape, scale)->Unit(benchmark::kMicrosecond);
#ifdef PELMAR_BENCH_CAIRO
            benchmark::RegisterBenchmark((caseName(shape, scale) + "/cairo").c_str(), benchCairo, shape, scale)->Unit(benchmark::kMicrosecond);
#endif
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // printRatios runs from Finalize, after the benchmarks, when allocsPerShape is filled.
    CpuTimeReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
