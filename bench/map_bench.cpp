// The traffic map: a full render of the default map piece with its
// animation layer, as the tick does once a second, both with the same places
// as the second before and with every arc new; the forty arcs alone, the
// same way; one animation frame, as the 66 ms timer makes them; and the
// geolocation snapshot that feeds the map, with 500 connections to 60
// places already located.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/catalogue.h"
#include "core/config.h"
#include "gfx/fonts/load_fonts.h"
#include "platform/fake/fake_platform.h"
#include "render/map/geo_anim.h"
#include "render/map/map.h"
#include "render/map/map_lines.h"
#include "render/piece/piece.h"
#include "services/traffic/geo.h"
#include "services/traffic/spotter.h"

namespace {

const Fonts& fonts() {
    static const Fonts f = LoadFonts({}, {}, {});
    return f;
}

// 40 places spread over the inhabited latitudes, three of them flagged, as
// a busy machine at home in Europe shows them.
Data fortyPlaces() {
    Data d;
    d.Home = GeoPoint{52.37, 4.89, "Amsterdam"};
    for (int i = 0; i < 40; ++i) {
        GeoPoint g;
        g.Lat = -40 + std::fmod(i * 37.0, 105);
        g.Lon = -170 + std::fmod(i * 83.0, 340);
        g.Label = "Place " + std::to_string(i);
        g.Count = 1 + (i * 7) % 13;
        g.Fresh = i % 5 == 0 ? 0.5 : 0;
        g.Proc = "process" + std::to_string(i % 6) + ".exe";
        if (i % 13 == 4) {
            g.Flag = i % 2 ? "tracker" : "telemetry";
            g.Host = "t" + std::to_string(i) + ".example.com";
        }
        d.Dests.push_back(std::move(g));
    }
    d.Conns = 120;
    d.Flagged = 3;
    d.Anim = 12.5;
    return d;
}

PieceCfg mapPiece() {
    PieceCfg p;
    p.ID = 1;
    p.Source = "geo";
    p.Parts = defaultParts("geo");
    p.Hue = -1;
    return p;
}

// The options the program passes for a map with a default configuration.
RenderOpts mapOpts() {
    const Config cfg;
    RenderOpts o;
    o.defaultStyle = cfg.Style;
    o.interactive = !cfg.Locked;
    o.animate = true;
    o.hue = cfg.StyleColors ? -1 : cfg.Hue;
    o.sat = cfg.Sat;
    o.panel = cfg.PanelOpacity;
    o.shadow = cfg.Shadow;
    o.scale = 1;
    return o;
}

// With `moved`, home shifts by a hair every round, so that no arc is the
// one drawn the round before: the render of a map whose places all changed.
void renderMap(benchmark::State& state, bool moved) {
    Data d = fortyPlaces();
    const PieceCfg p = mapPiece();
    const RenderOpts o = mapOpts();
    benchmark::DoNotOptimize(RenderPiece(p, d, fonts(), o));  // panel and land layer cached
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderPiece(p, d, fonts(), o));
        if (moved) d.Home->Lat += 1e-6;
    }
}

void animationFrame(benchmark::State& state) {
    const PieceOut out = RenderPiece(mapPiece(), fortyPlaces(), fonts(), mapOpts());
    Image frame;
    double t = 12.5;
    for (auto _ : state) {
        out.Anim->Frame(*out.Img, t, frame);
        benchmark::DoNotOptimize(frame.Pix.data());
        t += 0.066;
    }
    state.counters["dots"] = double(out.Anim->arcs.size());
}

// The forty arcs of the default map alone, each a thin curve of 25 points
// from home, as the map draws them. With `moved`, home shifts by a hair
// every round, so every arc is new and rasterized; otherwise they are the
// same arcs each round, as on a map whose places stay put.
void mapArcs(benchmark::State& state, bool moved) {
    const Data d = fortyPlaces();
    Canvas c = NewCanvas(nullptr, 430, 302, 1);
    const Rect m = fitMap({0, 0, 430, 302});
    double shift = 0;
    for (auto _ : state) {
        const P home = project(m, d.Home->Lat + shift, d.Home->Lon);
        for (size_t i = 0; i < d.Dests.size(); ++i) {
            const P at = project(m, d.Dests[i].Lat, d.Dests[i].Lon);
            const auto pts = arcPoints(home, arcControl(home, at), at);
            curveLine(c, pts, Color{90, 200, 255, 160}, 0.8 + 0.03 * double(i));
        }
        benchmark::DoNotOptimize(c.Img->Pix.data());
        if (moved) shift += 1e-6;
    }
}

// A raw IPv4 connection table as the system returns it.
std::vector<uint8_t> table4(const std::vector<std::pair<IPAddr, uint32_t>>& rows) {
    std::vector<uint8_t> b(4 + rows.size() * 24);
    const uint32_t n = uint32_t(rows.size()), established = 5;
    std::memcpy(b.data(), &n, 4);
    for (size_t i = 0; i < rows.size(); ++i) {
        uint8_t* r = b.data() + 4 + i * 24;
        std::memcpy(r, &established, 4);
        std::memcpy(r + 12, rows[i].first.data() + 12, 4);
        std::memcpy(r + 20, &rows[i].second, 4);
    }
    return b;
}

void geoSnapshot(benchmark::State& state) {
    plat::fake::reset();
    geoSvc svc;
    svc.home = GeoPoint{52.37, 4.89, "Amsterdam"};
    // 60 located addresses in the lookup cache; 500 connections to them from
    // 12 processes.
    std::vector<IPAddr> addrs;
    for (int i = 0; i < 60; ++i) {
        const std::string text = "81.2." + std::to_string(i) + ".7";
        addrs.push_back(*ParseIP(text));
        svc.cache[text] = GeoPoint{-40 + i * 1.7, -170 + i * 5.5, "City " + std::to_string(i)};
    }
    std::vector<std::pair<IPAddr, uint32_t>> rows;
    for (int i = 0; i < 500; ++i) rows.push_back({addrs[size_t((i * 7) % 60)], uint32_t(100 + i % 12)});
    plat::fake::state().tcp4 = table4(rows);
    for (uint32_t pid = 100; pid < 112; ++pid)
        plat::fake::state().images[pid] = "C:\\Program Files\\App\\app" + std::to_string(pid) + ".exe";

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pelmar_map_bench";
    std::filesystem::create_directories(dir);
    const std::unique_ptr<spotter> spot = newSpotter(dir.string(), dir.string(), false);
    geoSvc::Time t = geoSvc::Time{} + std::chrono::hours(1000);
    benchmark::DoNotOptimize(svc.snapshot(t, spot.get()));  // process names known
    for (auto _ : state) {
        t += std::chrono::seconds(1);
        benchmark::DoNotOptimize(svc.snapshot(t, spot.get()));
    }
    spot->stop();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK_CAPTURE(renderMap, same, false)->Name("Map/RenderPiece/default/40places")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(renderMap, moved, true)
    ->Name("Map/RenderPiece/default/40places/newArcs")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mapArcs, again, false)->Name("Map/Arcs/40/same")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(mapArcs, moved, true)->Name("Map/Arcs/40/new")->Unit(benchmark::kMicrosecond);
BENCHMARK(animationFrame)->Name("Map/Frame/default/40places")->Unit(benchmark::kMicrosecond);
BENCHMARK(geoSnapshot)->Name("Geo/snapshot/500conns/60places")->Unit(benchmark::kMicrosecond);
