// The traffic map: land dots, home, one point per located destination with
// its arc from home and its travelling dot, freshness rings, the status line
// and the database attribution.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/color/color_ops.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"
#include "render/graphs/graph_batch.h"
#include "render/map/geo_anim.h"
#include "render/map/map.h"
#include "render/map/map_lines.h"
#include "render/piece/faces.h"

namespace {

// d·(255 − a) / 255 rounded to nearest for all four bytes of a pixel at
// once, two bytes to a 32-bit word in 16-bit lanes: d·(255 − a) + 127 stays
// below 2^16, and there x ÷ 255 = (x + 1 + ((x + 1) >> 8)) >> 8 exactly.
inline uint32_t keepPx(uint32_t d, uint32_t ia) {
    constexpr uint32_t lanes = 0x00FF00FF;
    auto div255 = [](uint32_t x) {
        x += 0x00800080;  // 127 + 1 in each lane
        return ((x + ((x >> 8) & lanes)) >> 8) & lanes;
    };
    return div255((d & lanes) * ia) | div255(((d >> 8) & lanes) * ia) << 8;
}

// Premultiplied source-over of the layer's runs at its place, clipped to
// the image. The layer's pixels are properly premultiplied, so no byte of
// the sum passes 255.
void composite(Image& dst, const MapLayer& layer) {
    for (const MapLayer::Run& r : layer.Runs) {
        const int y = layer.Y + r.Y;
        if (y < 0 || y >= dst.H) continue;
        const int x0 = std::max(layer.X + r.X0, 0), x1 = std::min(layer.X + r.X1, dst.W);
        const uint8_t* s = layer.Img.at(x0 - layer.X, r.Y);
        uint8_t* d = dst.at(x0, y);
        for (int x = x0; x < x1; ++x, s += 4, d += 4) {
            uint32_t sp, dp;
            std::memcpy(&sp, s, 4);
            std::memcpy(&dp, d, 4);
            dp = sp + keepPx(dp, 255u - s[3]);
            std::memcpy(d, &dp, 4);
        }
    }
}

// Short ticks on the map's edges at every 30 degrees of longitude and at
// 60 N, 30 N, the equator and 30 S.
void graticule(Canvas& c, const PTheme& th, const Rect& m) {
    ShapeBatch ticks(c);
    const double bottom = m.Y + m.H;
    for (int lon = -150; lon <= 150; lon += 30) {
        const double x = project(m, 0, lon).X;
        ticks.line({x, bottom}, {x, bottom + 3}, 1);
    }
    for (int lat : {60, 30, 0, -30}) {
        const double y = project(m, lat, 0).Y;
        ticks.line({m.X - 3, y}, {m.X, y}, 1);
    }
    ticks.fill(lerpA(th.Text, 0.5));
}

// The drawing order: unflagged before flagged, quiet before busy, so that
// what matters most ends up on top. Kept between renders.
std::vector<const GeoPoint*>& drawOrder(std::span<const GeoPoint> dests) {
    thread_local std::vector<const GeoPoint*> order;
    order.clear();
    for (const GeoPoint& g : dests) order.push_back(&g);
    // Ties keep the snapshot's order, so equal inputs draw equal images.
    std::sort(order.begin(), order.end(), [](const GeoPoint* a, const GeoPoint* b) {
        const bool fa = !a->Flag.empty(), fb = !b->Flag.empty();
        if (fa != fb) return fb;
        if (a->Count != b->Count) return a->Count < b->Count;
        return a < b;
    });
    return order;
}

void destination(MapCanvas mc, const PTheme& th, const Data& d, const Rect& m, const GeoPoint& g, double maxCount,
                 Color arcCol, Color markCol) {
    Canvas& c = mc.C;
    double C = g.Count / maxCount;
    const bool flagged = !g.Flag.empty();
    if (flagged) {
        arcCol = markCol = FlagColor(g.Flag);
        C = std::max(C, 0.6);
    }
    const P at = project(m, g.Lat, g.Lon);
    if (d.Home) {
        const P home = project(m, d.Home->Lat, d.Home->Lon);
        if (std::hypot(at.X - home.X, at.Y - home.Y) > 2) {
            const P ctl = arcControl(home, at);
            const auto pts = arcPoints(home, ctl, at);
            curveLine(c, pts, lerpA(arcCol, 0.3 * g.Fresh + 0.45 * C + 0.25), 0.8 + 1.2 * C);
            const double S = c.S;
            const animArc arc{{home.X * S, home.Y * S}, {ctl.X * S, ctl.Y * S}, {at.X * S, at.Y * S},
                              (1.4 + C) * S, seed(g.Label)};
            if (mc.Anim) mc.Anim->arcs.push_back(arc);
            else arc.draw(*c.Img, d.Anim);
        }
    }
    if (g.Fresh > 0) {
        // A new place's ring grows from 4 to 14 units as it fades.
        ringLine(c, 24, at.X, at.Y, 4 + 10 * (1 - g.Fresh), lerpA(markCol, g.Fresh), 1.2);
    }
    if (flagged) {
        const std::array<P, 2> down{P{at.X - 3.6, at.Y - 3.6}, P{at.X + 3.6, at.Y + 3.6}};
        const std::array<P, 2> up{P{at.X + 3.6, at.Y - 3.6}, P{at.X - 3.6, at.Y + 3.6}};
        c.Stroke(down, markCol, 1.8);
        c.Stroke(up, markCol, 1.8);
    } else {
        dotPx(c, markCol, isStyle(th, "term"), at.X * c.S, at.Y * c.S, (1.8 + 1.6 * C) * c.S);
    }
}

}  // namespace

Rect fitMap(Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    double MW = W, MH = W / kMapAspect;
    if (H < MH) {
        MH = H;
        MW = kMapAspect * H;
    }
    return {X + (W - MW) / 2, Y + (H - MH) / 2, MW, MH};
}

P project(const Rect& m, double lat, double lon) {
    return {m.X + (lon + 180) / 360 * m.W, m.Y + (80 - lat) / 136 * m.H};
}

P arcControl(P home, P dest) {
    const double dist = std::hypot(dest.X - home.X, dest.Y - home.Y);
    return {(dest.X + home.X) / 2, (dest.Y + home.Y) / 2 - 0.35 * dist};
}

std::array<P, 25> arcPoints(P home, P ctl, P dest) {
    std::array<P, 25> pts;
    for (size_t i = 0; i < pts.size(); ++i) {
        const double t = double(i) / 24, q = 1 - t;
        pts[i] = {q * q * home.X + 2 * t * q * ctl.X + t * t * dest.X,
                  q * q * home.Y + 2 * t * q * ctl.Y + t * t * dest.Y};
    }
    return pts;
}

void visMap(MapCanvas mc, const PTheme& th, const Data& d, Rect r) {
    Canvas& c = mc.C;
    const Rect m = fitMap(r);
    const double bottom = m.Y + m.H;
    composite(*c.Img, *mapLayer(c, th, m));
    if (isStyle(th, "hud") || isStyle(th, "gauge")) graticule(c, th, m);

    const std::vector<const GeoPoint*>& order = drawOrder(d.Dests);
    int maxCount = 1;
    for (const GeoPoint* g : order) maxCount = std::max(maxCount, g->Count);
    const Color arcCol = th.A;
    const Color markCol = isStyle(th, "term") ? HSL(255, th.Hue, 0.6, 0.85) : th.A2;
    for (const GeoPoint* g : order) {
        // An unlocated place (a flagged address the database does not know)
        // is only listed.
        if (g->Lat == 0 && g->Lon == 0) continue;
        destination(mc, th, d, m, *g, maxCount, arcCol, markCol);
    }

    if (d.Home) {
        const P home = project(m, d.Home->Lat, d.Home->Lon);
        const std::array<P, 4> diamond{P{home.X, home.Y - 5}, P{home.X + 5, home.Y}, P{home.X, home.Y + 5},
                                       P{home.X - 5, home.Y}};
        c.Poly(diamond, th.A);
        if (mc.Anim) {
            mc.Anim->home = {home.X * c.S, home.Y * c.S};
            mc.Anim->hasHome = true;
            mc.Anim->col = th.A;
            mc.Anim->s = c.S;
        } else {
            homePulse(c, th.A, home.X, home.Y, 1, d.Anim);
        }
    }
    if (!d.GeoStatus.empty()) Text(c, th.FSub, d.GeoStatus, th.Text2, 0, 10, m.X + 4, bottom - 4, 0.4);
    if (c.F)
        Text(c, c.F->Regular, "IP geolocation by DB-IP", lerpA(th.Text3, 0.8), 2, 7.5, m.X + m.W - 2, bottom - 2,
             0);
}
