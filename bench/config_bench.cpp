// The configuration is encoded and written after every user change and
// decoded on every start; these keep both cheap for a large setup.
#include <benchmark/benchmark.h>

#include "core/config.h"

static Config manyPieces(int n) {
    Config c = ConfigFromBytes("{\"pieces\": []}", true);
    for (int i = 0; i < n; ++i) {
        auto p = std::make_shared<PieceCfg>();
        p->ID = ++c.NextID;
        p->Source = "cpu";
        p->Parts = {"label", "value", "graph"};
        p->Hue = -1;
        p->X = 100 * i;
        p->Size = 1.25;
        c.Pieces->push_back(p);
    }
    return c;
}

static void BM_Encode(benchmark::State& state) {
    Config c = manyPieces(int(state.range(0)));
    std::string out;
    for (auto _ : state) {
        (void)c.Encode(out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Encode)->Arg(6)->Arg(40);

static void BM_Decode(benchmark::State& state) {
    std::string bytes;
    (void)manyPieces(int(state.range(0))).Encode(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(ConfigFromBytes(bytes, true));
}
BENCHMARK(BM_Decode)->Arg(6)->Arg(40);
