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
// next is drawn, so the pool settles at two images a piece, each handed out
// every other tick.
//
// A miss replaces a free image of another size only when that image has
// not been handed out for more requests than the pool holds images: its
// size is no longer drawn (a resize went past it). A free image that is
// some other widget's spare is handed out more often than that, so widgets
// of several sizes never take each other's spares, which would make every
// render a miss. Images past kMaxPooledBytes (about a full-HD screen) are
// not kept at all.
constexpr size_t kMaxSpareImages = 32;
constexpr size_t kMaxPooledBytes = size_t(8) << 20;

struct Spare {
    std::shared_ptr<Image> img;
    uint64_t handedOut = 0;  // the request that last took it
};

struct SparePool {
    std::vector<Spare> images;
    uint64_t requests = 0;
};

SparePool& spareImages() {
    static SparePool pool;
    return pool;
}

// An image of `panel`'s size, in a free pooled image of that size when
// there is one; holding a copy of the panel when `copy`, else whatever it
// held before.
std::shared_ptr<Image> pooledImage(const Image& panel, bool copy) {
    auto fresh = [&] { return copy ? std::make_shared<Image>(panel) : std::make_shared<Image>(panel.W, panel.H); };
    if (panel.Pix.size() > kMaxPooledBytes) return fresh();
    SparePool& pool = spareImages();
    const uint64_t now = ++pool.requests;
    Spare* stale = nullptr;
    for (Spare& s : pool.images) {
        if (s.img.use_count() != 1) continue;
        if (s.img->Pix.size() == panel.Pix.size()) {
            s.handedOut = now;
            s.img->W = panel.W;
            s.img->H = panel.H;
            if (copy) s.img->Pix = panel.Pix;
            return s.img;
        }
        if (now - s.handedOut > pool.images.size() && (!stale || s.handedOut < stale->handedOut)) stale = &s;
    }
    auto img = fresh();
    if (stale) *stale = {img, now};
    else if (pool.images.size() < kMaxSpareImages) pool.images.push_back({img, now});
    return img;
}

}  // namespace

Canvas panelCanvas(const Fonts* fonts, const PTheme& th, double W, double H, double s, bool textShadow,
                   const Image** deferred, std::shared_ptr<Image> own) {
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
        if (own) {
            own->W = it->second.W;
            own->H = it->second.H;
            if (!deferred) own->Pix = it->second.Pix;
            else own->Pix.resize(it->second.Pix.size());
            c.Img = std::move(own);
        } else {
            c.Img = pooledImage(it->second, !deferred);
        }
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
