// The settings window is drawn again on every mouse move over it, so each
// page must render well inside a frame. One case per page at 100 % and 150 %
// display scaling, with the selected piece on the WIDGET page and a long
// notes text on the UPDATES page (the busiest form of each).
#include <benchmark/benchmark.h>

#include "core/config.h"
#include "gfx/fonts/load_fonts.h"
#include "render/settings/settings.h"

namespace {

const Fonts& fonts() {
    static const Fonts f = LoadFonts({}, {}, {});
    return f;
}

void BM_RenderSettings(benchmark::State& state) {
    Config cfg;
    cfg.Sanitize();
    UIState st;
    st.Tab = int(state.range(0));
    st.Sel = cfg.Pieces->at(2).get();  // the CPU piece
    st.Hover = "s:sat";
    st.Version = "1.2.1";
    st.UpdState = "available";
    st.UpdMsg = "Pelmar 1.3.0 is available.";
    st.UpdNotes = "Faster map drawing.\nA new style.\nFixes for the tray tip and for the calendar's week numbers.";
    const double scale = double(state.range(1)) / 100;
    for (auto _ : state) {
        SettingsOut out = RenderSettings(cfg, fonts(), scale, st);
        benchmark::DoNotOptimize(out.Img->Pix.data());
    }
}

}  // namespace

BENCHMARK(BM_RenderSettings)
    ->ArgNames({"tab", "scale%"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {100, 150}})
    ->Unit(benchmark::kMillisecond);
