#include "render/piece/panel_cache.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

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

// Images handed out before as copies of a cached panel, kept to be filled
// again: a fresh image of a few hundred kilobytes costs more in page faults
// than the copy itself. One is free again once the pool holds its only
// reference (the widget that showed it has taken its next render and no hit
// test, drag or animation holds it any more); nothing hands out weak
// references that could revive it. A widget keeps its last render while the
// next is drawn, so the pool settles at two images a piece. A miss takes the
// place of a free image of another size before the pool grows, so images of
// sizes no longer drawn do not pile up; images past kMaxPooledBytes (about a
// full-HD screen) are not kept at all.
constexpr size_t kMaxSpareImages = 32;
constexpr size_t kMaxPooledBytes = size_t(8) << 20;

std::vector<std::shared_ptr<Image>>& spareImages() {
    static std::vector<std::shared_ptr<Image>> images;
    return images;
}

// An image of `panel`'s size, in a free pooled image of that size when
// there is one; holding a copy of the panel when `copy`, else whatever it
// held before.
std::shared_ptr<Image> pooledImage(const Image& panel, bool copy) {
    auto fresh = [&] { return copy ? std::make_shared<Image>(panel) : std::make_shared<Image>(panel.W, panel.H); };
    if (panel.Pix.size() > kMaxPooledBytes) return fresh();
    auto& pool = spareImages();
    std::shared_ptr<Image>* idle = nullptr;
    for (auto& img : pool) {
        if (img.use_count() != 1) continue;
        if (img->Pix.size() == panel.Pix.size()) {
            img->W = panel.W;
            img->H = panel.H;
            if (copy) img->Pix = panel.Pix;
            return img;
        }
        idle = &img;
    }
    auto img = fresh();
    if (idle) *idle = img;
    else if (pool.size() < kMaxSpareImages) pool.push_back(img);
    return img;
}

}  // namespace

Canvas panelCanvas(const Fonts* fonts, const PTheme& th, double W, double H, double s, bool textShadow,
                   const Image** deferred) {
    if (deferred) *deferred = nullptr;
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
        c.Img = pooledImage(it->second, !deferred);
        if (deferred) *deferred = &it->second;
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
