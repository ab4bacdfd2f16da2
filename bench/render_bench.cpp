// Every widget is rendered once a second. These measure RenderPiece for the
// default pieces (clock, systems, CPU, GPU, network) in every style at two
// scales, with full histories and a warm panel cache as in the running
// program, and the five together as one tick renders them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/config.h"
#include "core/data_set/data_set.h"
#include "core/styles.h"
#include "gfx/fonts/load_fonts.h"
#include "render/piece/piece.h"

namespace {

constexpr std::string_view tickSources[] = {"clock", "sys", "cpu", "gpu", "net"};

const Fonts& fonts() {
    static const Fonts f = LoadFonts({}, {}, {});
    return f;
}

const Data& demo() {
    static DataSet s;
    static bool filled = (DemoData(s), true);
    (void)filled;
    return s.D;
}

PieceCfg defaultPiece(std::string_view source, std::string_view style) {
    PieceCfg p;
    p.ID = 1;
    p.Source = source;
    p.Parts = defaultParts(source);
    p.Style = style;
    p.Hue = -1;
    return p;
}

// The options the program passes with a default configuration.
RenderOpts defaultOpts(double scale) {
    const Config cfg;
    RenderOpts o;
    o.defaultStyle = cfg.Style;
    o.interactive = !cfg.Locked;
    o.hue = cfg.StyleColors ? -1 : cfg.Hue;
    o.sat = cfg.Sat;
    o.panel = cfg.PanelOpacity;
    o.shadow = cfg.Shadow;
    o.scale = scale;
    return o;
}

void renderOne(benchmark::State& state, std::string style, std::string source, double scale) {
    const PieceCfg p = defaultPiece(source, style);
    const RenderOpts o = defaultOpts(scale);
    for (auto _ : state) benchmark::DoNotOptimize(RenderPiece(p, demo(), fonts(), o));
}

void renderTick(benchmark::State& state, std::string style) {
    std::vector<PieceCfg> pieces;
    for (std::string_view src : tickSources) pieces.push_back(defaultPiece(src, style));
    const RenderOpts o = defaultOpts(1);
    for (auto _ : state)
        for (const PieceCfg& p : pieces) benchmark::DoNotOptimize(RenderPiece(p, demo(), fonts(), o));
}

}  // namespace

int main(int argc, char** argv) {
    for (const StyleDef& st : Styles()) {
        const std::string style(st.ID);
        benchmark::RegisterBenchmark(("Tick/" + style).c_str(), renderTick, style)->Unit(benchmark::kMicrosecond);
        for (std::string_view src : tickSources)
            for (double scale : {1.0, 1.5})
                benchmark::RegisterBenchmark(
                    ("RenderPiece/" + style + "/" + std::string(src) + "/" + (scale == 1 ? "1" : "1.5")).c_str(),
                    renderOne, style, std::string(src), scale)
                    ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
