#include "render/piece/panel_cache.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "render/piece/cache_owner.h"
#include "render/piece/painters.h"

namespace {

struct PanelKey {
    std::string Style;
    double W, H, Scale, Hue, Sat, Panel;
    bool Interactive;

    auto tie() const { return std::tie(Style, W, H, Scale, Hue, Sat, Panel, Interactive); }
    bool operator<(const PanelKey& o) const { return tie() < o.tie(); }
};

// A new entry empties the cache first once it holds more than this many.
constexpr size_t kMaxBeforeFlush = 64;

std::map<PanelKey, Image>& cache() {
    static std::map<PanelKey, Image> panels;
    return panels;
}

CacheOwner owner;

}  // namespace

void cachedPanel(Canvas& c, const PTheme& th, double W, double H) {
    if (!owner.claim()) {
        drawPanel(c, th, W, H);
        return;
    }
    PanelKey key{std::string(th.St.ID), W, H, c.S, th.Hue, th.Sat, th.Panel, th.Interactive};
    auto& panels = cache();
    Image& img = *c.Img;
    if (auto it = panels.find(key); it != panels.end() && it->second.Pix.size() == img.Pix.size()) {
        std::copy(it->second.Pix.begin(), it->second.Pix.end(), img.Pix.begin());
        return;
    }
    if (panels.size() > kMaxBeforeFlush) panels.clear();
    drawPanel(c, th, W, H);
    panels.insert_or_assign(std::move(key), img);
}

size_t panelCacheSize() { return owner.claim() ? cache().size() : 0; }
