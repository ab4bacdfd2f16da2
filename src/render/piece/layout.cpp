// Where a piece's label, value and graph go: one rule per kind of piece,
// the first that matches wins.
#include <algorithm>

#include "core/styles.h"
#include "render/piece/piece.h"

namespace {

bool isOneOf(std::string_view v, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

bool isRadial(std::string_view visual) { return visual == "ring" || visual == "needle"; }

struct Area {
    bool L, V, G;        // which parts the piece shows
    double P, W, H;      // padding and piece size
    // Inner width and height, and the y of the inner bottom edge: with W = 240, H = 100 and P = 10
    // they are 220, 80 and 90.
    double iw, ih, bottom;
};

// Minimal style: a small label over a big left-aligned number over the graph.
void minimalStack(const Area& f, Layout& o) {
    double y = f.P;
    if (f.L) {
        o.label = {f.P, f.P, f.iw, 16};
        y = f.P + 18;
    }
    o.value = {f.P, y, f.iw, 50};
    o.graph = {f.P, y + 56, f.iw, f.bottom - y - 56};
    o.left = true;
}

void dial(const Area& f, bool clock, Layout& o) {
    // A dial moves to the left only when the piece is wide enough and has a text to put beside it;
    // else it stays centred, below the label if there is one.
    if (f.W <= 1.35 * f.H || (!f.L && !f.V)) {
        double top = f.P, areaH = f.ih;
        if (f.L) {
            o.label = {f.P, f.P, f.iw, 22};
            top = f.P + 26;
            areaH = f.ih - 26;
        }
        // The largest square that fits, centred: an area of 100 × 94 gives 94, with 3 units free
        // at each side.
        double m = std::min(f.iw, areaH);
        o.graph = {f.P + (f.iw - m) / 2, top + (areaH - m) / 2, m, m};
        if (f.V) {
            o.value = o.graph;
            o.inside = true;
        }
        return;
    }
    // Wide: the dial is a square on the left, the texts beside it.
    o.graph = {f.P, f.P, f.ih, f.ih};
    const double textX = f.P + f.ih + 10, textW = f.iw - f.ih - 10;
    double top = f.P, limit = f.ih;
    if (f.L) {
        o.label = {textX, f.P, textW, 34};
        top = f.P + 38;
        limit = f.ih - 38;
    }
    if (!f.V) return;
    // A clock's time goes beside its dial, at most 44 units high; another source's value shares
    // the dial's rectangle and is marked as inside it.
    if (clock) {
        o.value = {textX, top, textW, std::min(limit, 44.0)};
    } else {
        o.value = o.graph;
        o.inside = true;
    }
}

void clockFace(const Area& f, std::string_view visual, Layout& o) {
    const double gh = !f.G ? 0 : (visual == "led" || visual == "blocks") ? 18 : 14;
    const double lh = f.L ? 20 : 0;
    double row = f.P;
    if (f.V) {
        // The strip and label heights are 0 when those parts are absent, so the value takes up
        // their room by itself.
        o.value = {f.P, f.P, f.iw, f.ih - gh - lh};
        row = f.P + f.ih - gh - lh;
    }
    if (f.L) o.label = {f.P, row, f.iw, lh};
    if (f.G) {
        // With nothing else shown the strip fills the inner height; otherwise it keeps its own
        // height at the bottom edge.
        double h = !f.V && !f.L ? f.ih : gh;
        o.graph = {f.P, f.bottom - h, f.iw, h};
    }
}

void calendarOrUptime(const Area& f, bool cal, Layout& o) {
    double y = f.P;
    if (f.L) {
        double h = cal && !f.V ? 38 : 36;
        o.label = {f.P, f.P, f.iw, h};
        y = f.P + h + 4;
    }
    if (f.V) {
        double h = f.G ? 46 : f.bottom - y;
        o.value = {f.P, y, f.iw, h};
        y += h + 6;
    }
    if (f.G) o.graph = {f.P, y, f.iw, f.bottom - y};
}

void trafficMap(const Area& f, Layout& o) {
    double top = f.P, graphBottom = f.bottom;
    if (f.L) {
        o.label = {f.P, f.P, f.iw, 36};
        top = f.P + 42;
    }
    if (f.V) {
        // Placed from the bottom up, so the map gets the middle: H = 300 and P = 10 put the value
        // at 222 to 290 and, under a label, the map at 52 to 216.
        double h = f.G ? 68 : f.bottom - top;
        o.value = {f.P, f.bottom - h, f.iw, h};
        graphBottom = f.bottom - h - 6;
    }
    if (f.G) o.graph = {f.P, top, f.iw, graphBottom - top};
}

void systems(const Area& f, std::string_view visual, Layout& o) {
    double y = f.P;
    if (f.L) {
        o.label = {f.P, f.P, f.iw, 24};
        y = f.P + 28;
    }
    if (f.V) {
        if (f.G && visual == "pips") {
            o.value = {f.P, y, f.iw, 0};  // the pips carry the numbers
        } else {
            o.value = {f.P, y, f.iw, 22};
            y += 26;
        }
    }
    if (f.G) o.graph = {f.P, y, f.iw, f.bottom - y};
    else if (f.V) o.value.H = f.bottom - o.value.Y;
}

void meter(const Area& f, bool net, Layout& o) {
    if (!f.G) {
        if (f.L && f.V) {
            if (f.iw > 2.4 * f.ih) {
                o.label = {f.P, f.P, 0.55 * f.iw, f.ih};
                o.value = {f.P + 0.55 * f.iw, f.P, 0.45 * f.iw, f.ih};
            } else {
                o.label = {f.P, f.P, f.iw, 34};
                o.value = {f.P, f.P + 30, f.iw, f.ih - 30};
            }
        } else if (f.L) {
            o.label = {f.P, f.P, f.iw, f.ih};
        } else if (f.V) {
            o.value = {f.P, f.P, f.iw, f.ih};
        }
        return;
    }
    // Too narrow for label and value side by side, so they are stacked. When all three parts go
    // past this test iw is at least 175, which leaves the label 65 units or more next to the
    // value.
    if (f.L && f.V && f.iw < 175) {
        o.label = {f.P, f.P, f.iw, 30};
        o.value = {f.P, f.P + 30, f.iw, 38};
        o.graph = {f.P, f.P + 76, f.iw, f.ih - 76};
        return;
    }
    // Height of the row above the graph, 0 when there is none, so that the 8-unit gap is added
    // only below a row.
    double u = !f.L && !f.V ? 0 : net && f.V ? 44 : 38;
    if (u > 0) {
        if (f.L && f.V) {
            // With iw = 200 net gets max(110, 96) = 110 and the others max(70, 80) = 80; the label
            // has the rest.
            double vw = net ? std::max(110.0, 0.48 * f.iw) : std::max(70.0, 0.4 * f.iw);
            o.label = {f.P, f.P, f.iw - vw, u};
            o.value = {f.P + f.iw - vw, f.P, vw, u};
        } else if (f.L) {
            o.label = {f.P, f.P, f.iw, u};
        } else {
            o.value = {f.P, f.P, f.iw, u};
        }
        u += 8;
    }
    o.graph = {f.P, f.P + u, f.iw, f.ih - u};
}

}  // namespace

// The order of the tests matters: a clock shown as a dial must reach dial before clockFace, and a
// minimal piece takes the stack only with both value and graph. Parts the piece lacks keep the
// rectangle a new Layout has.
Layout layoutPiece(const PieceCfg& p, const StyleDef& st, std::string_view visual, double W, double H) {
    const double P = st.Pad;
    const Area f{p.Has("label"), p.Has("value"), p.Has("graph"), P, W, H, W - 2 * P, H - 2 * P, H - P};
    const std::string_view src = p.Source;
    Layout o;
    if (st.ID == "minimal" && !isOneOf(src, {"clock", "net", "geo", "sys"}) && f.G && f.V && !isRadial(visual))
        minimalStack(f, o);
    else if (f.G && isRadial(visual)) dial(f, src == "clock", o);
    else if (src == "clock") clockFace(f, visual, o);
    else if (src == "cal" || src == "uptime") calendarOrUptime(f, src == "cal", o);
    else if (src == "geo") trafficMap(f, o);
    else if (src == "sys") systems(f, visual, o);
    else meter(f, src == "net", o);
    return o;
}
