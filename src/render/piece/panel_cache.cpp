#include "render/piece/panel_cache.h"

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
    bool Interactive, TextShadow;

    auto tie() const { return std::tie(Style, W, H, Scale, Hue, Sat, Panel, Interactive, TextShadow); }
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

Canvas panelCanvas(const Fonts* fonts, const PTheme& th, double W, double H, double s, bool textShadow) {
    auto drawn = [&] {
        Canvas c = NewCanvas(fonts, W, H, s);
        c.Shadow = textShadow;
        drawPanel(c, th, W, H);
        return c;
    };
    if (!owner.claim()) return drawn();
    PanelKey key{std::string(th.St.ID), W, H, s, th.Hue, th.Sat, th.Panel, th.Interactive, textShadow};
    auto& panels = cache();
    if (auto it = panels.find(key); it != panels.end()) {
        Canvas c;
        c.Img = std::make_shared<Image>(it->second);
        c.S = s;
        c.F = fonts;
        c.Shadow = textShadow;
        return c;
    }
    if (panels.size() > kMaxBeforeFlush) panels.clear();
    Canvas c = drawn();
    panels.insert_or_assign(std::move(key), *c.Img);
    return c;
}

size_t panelCacheSize() { return owner.claim() ? cache().size() : 0; }
