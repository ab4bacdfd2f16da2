// Text drawing and measuring with a warm face cache: a 20-character label at
// size 12 on a 300 × 160 canvas, as the pieces draw them every second. With
// Cairo's development files installed, the same label in the same font file
// is drawn by Cairo (image surface, ARGB32, default antialias) and the run
// ends with our CPU time ÷ Cairo's (medians when repeated).
//
// The "allocs" counter is the number of operator new calls per call in the
// steady state; drawing and measuring are meant to allocate nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "allocation_count.h"
#include "cpu_time_reporter.h"
#include "gfx/canvas/canvas.h"
#include "gfx/fonts/load_fonts.h"
#include "gfx/text/text.h"

#ifdef PELMAR_BENCH_CAIRO
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

constexpr double pieceW = 300, pieceH = 160, size = 12;
const char* const label = "Processor 42% 3.6GHz";  // 20 characters
constexpr Color labelCol{255, 255, 255, 230};

const Fonts& fonts() {
    static const Fonts f = LoadFonts({}, {}, {});
    return f;
}

// Runs `call` in the timing loop after one warming call and records the
// allocations per call.
template <class F>
void timed(benchmark::State& state, F&& call) {
    call();
    const size_t before = allocationCount();
    for (auto _ : state) call();
    state.counters["allocs"] = double(allocationCount() - before) / double(state.iterations());
}

void benchText(benchmark::State& state, double scale, bool shadow, double tracking) {
    Canvas c = NewCanvas(&fonts(), pieceW, pieceH, scale);
    c.Shadow = shadow;
    const Font* font = tracking == 0 ? fonts().Regular : fonts().HudB;
    timed(state, [&] { benchmark::DoNotOptimize(Text(c, font, label, labelCol, 0, size, 10, 40, tracking)); });
}

void benchMeasure(benchmark::State& state, double scale) {
    Canvas c = NewCanvas(&fonts(), pieceW, pieceH, scale);
    timed(state, [&] { benchmark::DoNotOptimize(Measure(c, fonts().Regular, label, size, 0)); });
}

#ifdef PELMAR_BENCH_CAIRO
void benchCairo(benchmark::State& state, double scale) {
    // Cairo gets a face of its own: it sets sizes on the face it is given.
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, INTER_REGULAR_FILE, 0, &face)) {
        state.SkipWithError("cannot open " INTER_REGULAR_FILE);
        return;
    }
    cairo_font_face_t* ff = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(pieceW * scale)),
                                                          int(std::ceil(pieceH * scale)));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_font_face(cr, ff);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgba(cr, 1, 1, 1, labelCol.A / 255.0);
    auto draw = [&] {
        cairo_move_to(cr, 10, 40);
        cairo_show_text(cr, label);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    };
    draw();
    for (auto _ : state) draw();
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(ff);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
#endif

// Our time ÷ Cairo's for the label at each scale.
void printRatios(const CpuTimeReporter::Times& cpu) {
    for (const char* scale : {"1", "1.5"}) {
        const std::string ours = std::string("Text/scale:") + scale;
        const auto o = cpu.find(ours), c = cpu.find(ours + "/cairo");
        if (o != cpu.end() && c != cpu.end() && c->second > 0)
            std::printf("Text at scale %-4s ours %7.2f us, Cairo %7.2f us, ratio %.2f\n", scale, o->second, c->second,
                        o->second / c->second);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (double scale : {1.0, 1.5}) {
        std::string s = scale == 1 ? "1" : "1.5";
        auto us = benchmark::kMicrosecond;
        benchmark::RegisterBenchmark(("Text/scale:" + s).c_str(), benchText, scale, false, 0.0)->Unit(us);
#ifdef PELMAR_BENCH_CAIRO
        benchmark::RegisterBenchmark(("Text/scale:" + s + "/cairo").c_str(), benchCairo, scale)->Unit(us);
#endif
        benchmark::RegisterBenchmark(("TextShadow/scale:" + s).c_str(), benchText, scale, true, 0.0)->Unit(us);
        benchmark::RegisterBenchmark(("TextTracked/scale:" + s).c_str(), benchText, scale, false, 1.2)->Unit(us);
        benchmark::RegisterBenchmark(("Measure/scale:" + s).c_str(), benchMeasure, scale)->Unit(us);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CpuTimeReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
