// The land mask lookup and the layer of land dots, the costliest part of the
// map (thousands of dots), drawn once per size, position, scale, style and
// colour and then only composited.
#include <algorithm>
#include <cmath>
#include <utility>

#include "render/map/land_mask.h"
#include "render/map/map.h"
#include "render/piece/cache_owner.h"
#include "render/piece/faces.h"

namespace {

// A new layer empties the cache first once it holds more than this many.
constexpr size_t kMaxBeforeFlush = 12;

using LayerCache = std::vector<std::pair<mapKey, std::shared_ptr<const MapLayer>>>;

LayerCache& cache() {
    static LayerCache layers;
    return layers;
}

CacheOwner owner;

// The term and hud styles tint the land with their accent; the others
// use a faint white.
Color landColour(const PTheme& th) {
    if (isStyle(th, "hud") || isStyle(th, "term")) {
        Color c = th.A;
        c.A = uint8_t(std::clamp(th.A.A * 0.3, 0.0, 255.0));
        return c;
    }
    return {255, 255, 255, 51};
}

std::shared_ptr<const MapLayer> drawLayer(const mapKey& k, bool term, bool square) {
    // Dots every e units, centred in their cells; the grid never runs past
    // the map, so the layer covers the map plus a pixel of anti-aliasing.
    const double e = term ? std::max(4.0, k.w / 90) : std::max(3.2, k.w / 120);
    const double r = (square ? 0.26 : 0.3) * e * k.s;
    auto layer = std::make_shared<MapLayer>();
    layer->X = int(std::floor(k.x * k.s)) - 1;
    layer->Y = int(std::floor(k.y * k.s)) - 1;
    const int right = int(std::ceil((k.x + k.w) * k.s)) + 1, bottom = int(std::ceil((k.y + k.h) * k.s)) + 1;
    layer->Img = Image(std::max(0, right - layer->X), std::max(0, bottom - layer->Y));
    for (int i = 0;; ++i) {
        const double y = k.y + (i + 0.5) * e;
        if (!(y < k.y + k.h)) break;
        const double lat = 80 - (y - k.y) / k.h * 136;
        const int row = int((90 - lat) / 180 * kMaskRows);
        for (int j = 0;; ++j) {
            const double x = k.x + (j + 0.5) * e;
            if (!(x < k.x + k.w)) break;
            const double lon = (x - k.x) / k.w * 360 - 180;
            if (landCell(int((lon + 180) / 360 * kMaskCols), row))
                dotPx(layer->Img, k.col, square, x * k.s - layer->X, y * k.s - layer->Y, r);
        }
    }
    for (int y = 0; y < layer->Img.H; ++y)
        for (int x = 0; x < layer->Img.W;) {
            if (layer->Img.at(x, y)[3] == 0) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < layer->Img.W && layer->Img.at(x, y)[3] != 0) ++x;
            layer->Runs.push_back({y, x0, x});
        }
    return layer;
}

}  // namespace

bool landCell(int col, int row) {
    if (col < 0 || col >= kMaskCols || row < 0 || row >= kMaskRows) return false;
    const size_t bit = size_t(col) + size_t(kMaskCols) * size_t(row);
    return (embedded_map::land_mask[bit / 8] >> (bit % 8)) & 1;
}

std::shared_ptr<const MapLayer> mapLayer(const Canvas& c, const PTheme& th, Rect map) {
    const mapKey key{map.X, map.Y, map.W, map.H, c.S, std::string(th.St.ID), landColour(th)};
    const bool term = isStyle(th, "term");
    if (!owner.claim()) return drawLayer(key, term, term || isStyle(th, "hud"));
    LayerCache& layers = cache();
    for (const auto& [k, layer] : layers)
        if (k == key) return layer;
    if (layers.size() > kMaxBeforeFlush) layers.clear();
    auto layer = drawLayer(key, term, term || isStyle(th, "hud"));
    layers.emplace_back(key, layer);
    return layer;
}

size_t mapLayerCacheSize() { return owner.claim() ? cache().size() : 0; }
