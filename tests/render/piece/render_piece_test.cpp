#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "core/catalogue.h"
#include "core/styles.h"
#include "gfx/color/ptheme.h"
#include "gfx/fonts_fixture.h"
#include "render/piece/painters.h"
#include "render/piece/panel_cache.h"
#include "render/piece/piece.h"

namespace {

const std::vector<std::string> LVG = {"label", "value", "graph"};

PieceCfg piece(std::string source, std::vector<std::string> parts = LVG, std::string style = "",
               std::string visual = "") {
    PieceCfg p;
    p.ID = 1;
    p.Source = std::move(source);
    p.Parts = std::move(parts);
    p.Style = std::move(style);
    p.Visual = std::move(visual);
    p.Hue = -1;
    return p;
}

RenderOpts opts(double scale = 1) {
    RenderOpts o;
    o.defaultStyle = "hud";
    o.interactive = true;
    o.scale = scale;
    return o;
}

// Histories with everything a sampler should never send, and a full one.
struct Hostile {
    std::vector<double> full, bad;
    Data d;
    Hostile() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        for (int i = 0; i < 90; ++i) full.push_back(50 + 45 * std::sin(i * 0.3));
        bad = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, -5, 250, 1e300, 0};
        d.Now = LocalTime::FromCivil(2026, 3, 14, 15, 9, 26, 500000000, 3600);
        d.CPU = full;
        d.GPU = bad;
        d.RAM = {};
        d.Down = bad;
        d.Up = full;
        d.DiskR = full;
        d.DiskW = bad;
        d.PingNet = bad;
        d.PingLAN = full;
        d.CPUName = std::string(300, 'W');
        d.GPUSub = "\u30b0\u30e9\u30d5\u30a3\u30c3\u30af\u30b9 \u0413\u0440\u0430\u0444\u0438\u043a\u0430 \U0001F600";
        d.Uptime = std::chrono::hours(24 * 400);
    }
};

bool sameImage(const PieceOut& a, const PieceOut& b) {
    return a.Img->W == b.Img->W && a.Img->H == b.Img->H && a.Img->Pix == b.Img->Pix;
}

// The same but for the blurs' rounding, which an image composed again
// around a change may differ by: a level at most.
bool nearlySameImage(const PieceOut& a, const PieceOut& b) {
    if (a.Img->W != b.Img->W || a.Img->H != b.Img->H) return false;
    for (size_t i = 0; i < a.Img->Pix.size(); ++i)
        if (std::abs(int(a.Img->Pix[i]) - int(b.Img->Pix[i])) > 1) return false;
    return true;
}

Rect times(Rect r, double s) { return {r.X * s, r.Y * s, r.W * s, r.H * s}; }

// Premultiplied bytes of one pixel.
std::array<int, 4> px(const PieceOut& o, int x, int y) {
    const uint8_t* p = o.Img->at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(RenderPiece, EmptyPartsDrawOnlyThePanel) {
    PieceCfg p = piece("cpu", {}, "gauge");
    p.W = 200;
    p.H = 100;
    Data d;
    PieceOut out = RenderPiece(p, d, testFonts(), opts());
    EXPECT_TRUE(out.Parts.empty());
    EXPECT_TRUE(out.Grips.empty());

    Canvas c = NewCanvas(&testFonts(), 200, 100, 1);
    drawPanel(c, MakePTheme(StyleByID("gauge"), true, testFonts(), -1, 1, 0.55), 200, 100);
    EXPECT_EQ(out.Img->Pix, c.Img->Pix);
}

TEST(RenderPiece, SecondRenderIsByteIdenticalFromTheCache) {
    Hostile h;
    // Without a drop shadow, the styles without glow draw straight onto the
    // panel instead of through a content layer.
    for (double shadow : {0.4, 0.0})
        for (const StyleDef& st : Styles()) {
            PieceCfg p = piece("net", LVG, std::string(st.ID));
            RenderOpts o = opts(1.25);
            o.shadow = shadow;
            PieceOut first = RenderPiece(p, h.d, testFonts(), o);
            size_t cached = panelCacheSize();
            PieceOut second = RenderPiece(p, h.d, testFonts(), o);
            EXPECT_EQ(panelCacheSize(), cached) << st.ID;  // a hit stores nothing
            EXPECT_TRUE(sameImage(first, second)) << st.ID << " shadow " << shadow;
        }
}

TEST(PanelCache, EmptiedWhenMoreThanSixtyFourPanelsAreKept) {
    const PTheme th = MakePTheme(StyleByID("term"), false, testFonts(), -1, 1, 0.55);
    auto draw = [&](double w) { panelCanvas(&testFonts(), th, w, 40, 1, false); };
    for (int i = 0; i < 70 && panelCacheSize() <= 64; ++i) draw(1000 + i);
    ASSERT_EQ(panelCacheSize(), 65u);
    draw(1000);  // cached: nothing changes
    EXPECT_EQ(panelCacheSize(), 65u);
    draw(2000);  // new: the cache starts over with it
    EXPECT_EQ(panelCacheSize(), 1u);
}

// Copies of a cached panel go into images kept for reuse. One still held
// (by the widget showing it, a hit test, a drag or the map animation) is
// never handed out again; one that is free again comes back holding exactly
// the panel, whatever was drawn on it.
TEST(PanelCache, CopiesGoOnlyToImagesNobodyElseHolds) {
    const PTheme th = MakePTheme(StyleByID("glass"), false, testFonts(), -1, 1, 0.55);
    Canvas want = NewCanvas(&testFonts(), 150, 70, 1.25);
    drawPanel(want, th, 150, 70);
    auto copy = [&] { return panelCanvas(&testFonts(), th, 150, 70, 1.25, false); };
    copy();  // cached from here on

    const Canvas held = copy();
    EXPECT_EQ(held.Img->Pix, want.Img->Pix);
    std::fill(held.Img->Pix.begin(), held.Img->Pix.end(), uint8_t(7));
    for (int i = 0; i < 3; ++i) {
        // Drawn on and dropped at the end of each step.
        const Canvas next = copy();
        EXPECT_NE(next.Img, held.Img);
        EXPECT_EQ(next.Img->Pix, want.Img->Pix) << "copy " << i;
        std::fill(next.Img->Pix.begin(), next.Img->Pix.end(), uint8_t(9));
    }
    EXPECT_EQ(held.Img->Pix, std::vector<uint8_t>(want.Img->Pix.size(), 7));
}

// Widgets of different sizes each keep their last image while the next is
// drawn: once every widget has two images, renders take them in turn and
// make no new ones.
TEST(PanelCache, WidgetsOfSeveralSizesSettleOnTwoImagesEach) {
    const PTheme th = MakePTheme(StyleByID("glass"), false, testFonts(), -1, 1, 0.55);
    const double widths[] = {150, 170, 190};
    std::shared_ptr<Image> shown[3];
    std::weak_ptr<Image> before[3];  // the image shown before the current one
    for (int round = 0; round < 8; ++round)
        for (int i = 0; i < 3; ++i) {
            std::shared_ptr<Image> next = panelCanvas(&testFonts(), th, widths[i], 70, 1, false).Img;
            if (round >= 3) {
                EXPECT_EQ(next, before[i].lock()) << "round " << round << ", width " << widths[i];
            }
            before[i] = shown[i];
            shown[i] = next;
        }
}

// Asked to defer the copy, a hit hands out the cached panel itself beside
// an image of its size; a miss draws the panel into the image as before.
TEST(PanelCache, ADeferredCopyPointsToTheCachedPanel) {
    const PTheme th = MakePTheme(StyleByID("hud"), false, testFonts(), -1, 1, 0.55);
    Canvas want = NewCanvas(&testFonts(), 130, 55, 1.25);
    drawPanel(want, th, 130, 55);
    const Image* panel = reinterpret_cast<const Image*>(1);
    const Canvas missed = panelCanvas(&testFonts(), th, 130, 55, 1.25, false, &panel);
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(missed.Img->Pix, want.Img->Pix);

    const Canvas hit = panelCanvas(&testFonts(), th, 130, 55, 1.25, false, &panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Pix, want.Img->Pix);
    EXPECT_EQ(std::pair(hit.Img->W, hit.Img->H), std::pair(want.Img->W, want.Img->H));
    EXPECT_EQ(hit.Img->Pix.size(), want.Img->Pix.size());
}

// The cache belongs to the thread that first used it, here the test's own;
// another thread gets the same panel, drawn afresh, and stores nothing.
TEST(PanelCache, AnotherThreadDrawsWithoutTheCache) {
    const PTheme th = MakePTheme(StyleByID("blueprint"), false, testFonts(), -1, 1, 0.55);
    Canvas want = NewCanvas(&testFonts(), 170, 60, 1.5);
    drawPanel(want, th, 170, 60);
    const size_t before = panelCacheSize();

    Canvas got;
    size_t sizeThere = 99;
    std::thread([&] {
        got = panelCanvas(&testFonts(), th, 170, 60, 1.5, false);
        sizeThere = panelCacheSize();
    }).join();
    EXPECT_EQ(got.Img->Pix, want.Img->Pix);
    EXPECT_EQ(sizeThere, 0u);
    EXPECT_EQ(panelCacheSize(), before);
}

TEST(RenderPiece, ZeroSizeTakesTheDefault) {
    PieceCfg p = piece("cpu");
    p.W = 0;
    p.H = 300;  // one of the two missing is enough
    PieceOut out = RenderPiece(p, Data{}, testFonts(), opts(1.5));
    SizeWH def = DefaultSize("cpu", "bars", LVG, StyleByID("hud"));
    EXPECT_EQ(out.Img->W, int(std::ceil(def.W * 1.5)));
    EXPECT_EQ(out.Img->H, int(std::ceil(def.H * 1.5)));
}

TEST(RenderPiece, FallsBackToTheFirstStyleAndTheFixedVisuals) {
    Hostile h;
    PieceCfg unknown = piece("cpu", LVG, "no-such-style");
    PieceCfg hud = piece("cpu", LVG, "hud");
    EXPECT_TRUE(sameImage(RenderPiece(unknown, h.d, testFonts(), opts()), RenderPiece(hud, h.d, testFonts(), opts())));

    PieceCfg bars = piece("cal", {"label", "graph"}, "glass", "bars");
    PieceCfg custom = piece("cal", {"label", "graph"}, "glass", "custom");
    EXPECT_TRUE(sameImage(RenderPiece(bars, h.d, testFonts(), opts()), RenderPiece(custom, h.d, testFonts(), opts())));
}

TEST(RenderPiece, PartsInPixelsForDrawnRectanglesOnly) {
    Data d;
    PieceCfg cpu = piece("cpu");
    cpu.W = 270;
    cpu.H = 132;
    PieceOut out = RenderPiece(cpu, d, testFonts(), opts(1.5));
    Layout l = layoutPiece(cpu, StyleByID("hud"), "bars", 270, 132);
    ASSERT_EQ(out.Parts.size(), 3u);
    EXPECT_EQ(out.Parts["label"].X, times(l.label, 1.5).X);
    EXPECT_EQ(out.Parts["value"].W, times(l.value, 1.5).W);
    EXPECT_EQ(out.Parts["graph"].H, times(l.graph, 1.5).H);

    // The pips carry the systems numbers: the value has no height.
    PieceOut sys = RenderPiece(piece("sys", LVG, "hud", "pips"), d, testFonts(), opts());
    EXPECT_EQ(sys.Parts.count("value"), 0u);
    EXPECT_EQ(sys.Parts.count("graph"), 1u);
}

TEST(RenderPiece, TermScanlinesFollowTheScale) {
    struct Case {
        double scale;
        int step;
    } cases[] = {{1, 2}, {1.75, 4}};
    for (const Case& c : cases) {
        PieceCfg p = piece("cpu", {}, "term");
        p.W = 100;
        p.H = 60;
        PieceOut out = RenderPiece(p, Data{}, testFonts(), opts(c.scale));
        const int x = out.Img->W / 2;
        // Rows 10·step and the rows after it share the panel colour but
        // the darkened row.
        const int y = 5 * c.step;
        EXPECT_LT(px(out, x, y)[3], px(out, x, y + 1)[3]) << c.scale;
        for (int k = 1; k < c.step; ++k) EXPECT_EQ(px(out, x, y + k), px(out, x, y + 1)) << c.scale << " " << k;
        EXPECT_EQ(px(out, x, y + c.step), px(out, x, y)) << c.scale;
    }
}

TEST(RenderPiece, EditOverlayGripsAndResizeHandle) {
    PieceCfg p = piece("cpu");
    p.W = 270;
    p.H = 132;
    RenderOpts o = opts(2);
    PieceOut plain = RenderPiece(p, Data{}, testFonts(), o);
    EXPECT_TRUE(plain.Grips.empty());
    EXPECT_EQ(plain.Size.W, 0);

    o.edit = true;
    PieceOut out = RenderPiece(p, Data{}, testFonts(), o);
    EXPECT_EQ(out.Size.X, 254 * 2);
    EXPECT_EQ(out.Size.Y, 116 * 2);
    EXPECT_EQ(out.Size.W, 14 * 2);
    EXPECT_EQ(out.Size.H, 14 * 2);
    ASSERT_EQ(out.Grips.size(), 3u);
    for (const auto& [name, part] : out.Parts) {
        const Rect g = out.Grips[name];
        EXPECT_DOUBLE_EQ(g.Y, part.Y - 4) << name;           // 2 units above the part
        EXPECT_DOUBLE_EQ(g.X + g.W, part.X + part.W + 4) << name;  // 2 units past its right edge
        EXPECT_DOUBLE_EQ(g.H, 24) << name;
        EXPECT_GT(g.W, 18 * 2) << name;  // the tag's text fits in it
    }

    // A value drawn inside its dial has no grip of its own.
    PieceOut dial = RenderPiece(piece("gpu", LVG, "gauge", "ring"), Data{}, testFonts(), o);
    EXPECT_EQ(dial.Grips.count("value"), 0u);
    EXPECT_EQ(dial.Grips.size(), 2u);

    // One part cannot be detached from itself.
    PieceOut single = RenderPiece(piece("cpu", {"graph"}), Data{}, testFonts(), o);
    EXPECT_TRUE(single.Grips.empty());
    EXPECT_GT(single.Size.W, 0);
}

TEST(RenderPiece, SelectionColoursTheOverlay) {
    PieceCfg p = piece("cpu", LVG, "gauge");
    p.W = 200;
    p.H = 100;
    RenderOpts o = opts();
    o.edit = true;
    PieceOut idle = RenderPiece(p, Data{}, testFonts(), o);
    o.selected = true;
    PieceOut sel = RenderPiece(p, Data{}, testFonts(), o);
    // Inside the resize triangle, clear of its two lines.
    auto a = px(idle, 196, 96), b = px(sel, 196, 96);
    EXPECT_GT(a[2], a[0]);  // blue
    EXPECT_GT(b[0], b[2]);  // yellow
    EXPECT_GT(b[1], b[2]);
}

TEST(RenderPiece, HostileDataInEverySourceStyleAndVisual) {
    Hostile h;
    for (int i = 0; i < 8; ++i)
        h.d.Drives.push_back({std::string(1, char('C' + i)) + ":", "", uint64_t(i) << 35, uint64_t(i) << 33});
    for (const StyleDef& st : Styles())
        for (const SourceDef& src : Sources()) {
            std::vector<std::string_view> visuals(AllowedVisuals(src.ID).begin(), AllowedVisuals(src.ID).end());
            visuals.push_back("");
            visuals.push_back("no-such-visual");
            for (std::string_view v : visuals) {
                PieceCfg p = piece(std::string(src.ID), defaultParts(src.ID), std::string(st.ID), std::string(v));
                PieceOut out = RenderPiece(p, h.d, testFonts(), opts());
                EXPECT_GT(out.Img->W, 0) << st.ID << " " << src.ID << " " << v;
            }
        }
    PieceOut unknown = RenderPiece(piece("nonsense"), h.d, testFonts(), opts());
    EXPECT_EQ(unknown.Parts.size(), 3u);
}

TEST(RenderPiece, NoDrives) {
    Hostile h;
    for (const StyleDef& st : Styles())
        for (std::string_view v : AllowedVisuals("disk")) {
            PieceOut out = RenderPiece(piece("disk", LVG, std::string(st.ID), std::string(v)), h.d, testFonts(), opts());
            EXPECT_GT(out.Img->W, 0) << st.ID << " " << v;
        }
}

TEST(RenderPiece, TinyAndHugeSizes) {
    Hostile h;
    RenderOpts o = opts();
    o.edit = true;
    for (const StyleDef& st : Styles())
        for (std::string_view src : {"cpu", "clock", "net", "sys", "cal"}) {
            PieceCfg p = piece(std::string(src), defaultParts(src), std::string(st.ID));
            p.W = 70;
            p.H = 36;
            PieceOut tiny = RenderPiece(p, h.d, testFonts(), o);
            EXPECT_EQ(tiny.Img->W, 70) << st.ID << " " << src;
        }
    // The styles with glow, scanlines and their own panel scenery.
    for (std::string_view style : {"hud", "term", "synth"}) {
        PieceCfg p = piece("net", LVG, std::string(style));
        p.W = 3000;
        p.H = 2000;
        PieceOut huge = RenderPiece(p, h.d, testFonts(), o);
        EXPECT_EQ(huge.Img->H, 2000) << style;
    }
}

// The contrast shadow under texts: on for the see-through glass panel below
// opacity 0.35 when there is no drop shadow. Its footprint is the pixels the
// label changes on the bare panel; the shadow adds a dark fringe to it.
TEST(RenderPiece, GlassTextsCarryAShadowBelowPanelOpacity035) {
    auto footprint = [](double panel) {
        RenderOpts o = opts(2);
        o.shadow = 0;
        o.panel = panel;
        PieceCfg p = piece("cpu", {"label"}, "glass");
        p.W = 180;
        p.H = 64;
        PieceOut label = RenderPiece(p, Data{}, testFonts(), o);
        p.Parts.clear();
        PieceOut bare = RenderPiece(p, Data{}, testFonts(), o);
        int n = 0;
        for (size_t i = 0; i < label.Img->Pix.size(); i += 4)
            n += std::memcmp(&label.Img->Pix[i], &bare.Img->Pix[i], 4) != 0;
        return n;
    };
    const int shadowed = footprint(0.3), plain = footprint(0.35);
    EXPECT_GT(plain, 0);
    EXPECT_GT(shadowed, plain * 11 / 10);
}

TEST(RenderPiece, AMemoHandsBackTheLastImageOnlyWhileNothingDrawnChanged) {
    const std::vector<double> calm = {10, 20, 30}, busier = {10, 20, 31};
    Data d;
    d.CPU = calm;
    const PieceCfg p = piece("cpu", LVG, "hud", "bars");
    const RenderOpts o = opts();
    PieceMemo memo;
    const PieceOut first = RenderPiece(p, d, testFonts(), o, &memo);
    const std::vector<uint8_t> shown = first.Img->Pix;
    EXPECT_EQ(RenderPiece(p, d, testFonts(), o, &memo).Img, first.Img) << "the same reading draws nothing";
    EXPECT_EQ(first.Img->Pix, shown) << "and leaves the image alone";

    // Each change gives a new image, the same as one made without a memo,
    // and the memo then holds that one.
    struct {
        const char* what;
        void (*change)(PieceCfg&, RenderOpts&, Data&);
    } changes[] = {
        {"reading", [](PieceCfg&, RenderOpts&, Data& d) { d.CPU = std::span<const double>(d.CPU.data(), 2); }},
        {"hue", [](PieceCfg&, RenderOpts& o, Data&) { o.hue = 200; }},
        {"shadow", [](PieceCfg&, RenderOpts& o, Data&) { o.shadow = 0.8; }},
        {"edit", [](PieceCfg&, RenderOpts& o, Data&) { o.edit = true; }},
        {"style", [](PieceCfg& p, RenderOpts&, Data&) { p.Style = "synth"; }},
        {"default style", [](PieceCfg& p, RenderOpts& o, Data&) {
             p.Style.clear();
             o.defaultStyle = "term";
         }},
        {"size", [](PieceCfg& p, RenderOpts&, Data&) { p.W = 260; }},
    };
    for (const auto& c : changes) {
        PieceCfg cp = p;
        RenderOpts co = o;
        Data cd = d;
        PieceMemo m;
        const PieceOut before = RenderPiece(cp, cd, testFonts(), co, &m);
        c.change(cp, co, cd);
        const PieceOut after = RenderPiece(cp, cd, testFonts(), co, &m);
        EXPECT_NE(after.Img, before.Img) << c.what;
        EXPECT_TRUE(sameImage(after, RenderPiece(cp, cd, testFonts(), co))) << c.what;
        EXPECT_EQ(RenderPiece(cp, cd, testFonts(), co, &m).Img, after.Img) << c.what;
    }
    d.CPU = busier;
    const PieceOut moved = RenderPiece(p, d, testFonts(), o, &memo);
    EXPECT_NE(moved.Img, first.Img);
    EXPECT_TRUE(sameImage(moved, RenderPiece(p, d, testFonts(), o)));
}

// Bars that grow into rows the content left empty and shrink out of them
// again, in two pieces of one size that share the content layer: each memo
// must see the rows that gained or lost ink, and the layer must be clean of
// both pieces' last drawings when the next render takes it.
TEST(RenderPiece, AMemoFollowsInkIntoEmptyRowsAndOutOfThem) {
    const PieceCfg p = piece("cpu", LVG, "hud", "bars");
    const RenderOpts o = opts();
    const std::vector<std::vector<double>> steps = {{5, 5, 5}, {5, 95, 95}, {5, 5, 5}, {95, 5, 95}, {5, 5, 5}};
    PieceMemo a, b;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        Data d;
        d.CPU = steps[i];
        EXPECT_TRUE(sameImage(RenderPiece(p, d, testFonts(), o, &a), RenderPiece(p, d, testFonts(), o)));
        d.CPU = steps[steps.size() - 1 - i];
        EXPECT_TRUE(sameImage(RenderPiece(p, d, testFonts(), o, &b), RenderPiece(p, d, testFonts(), o)));
    }
}

// Small changes in a different place each time, each composed around the
// change into the image shown two renders before: that image must first
// get the last render's changes, or an old bar would show through.
TEST(RenderPiece, AMemoComposesIntoItsSpareImageWhatAWholeRenderShows) {
    const PieceCfg p = piece("cpu", LVG, "hud", "bars");
    const RenderOpts o = opts();
    // One bar a step rises: each sample past its neighbour in its bar.
    std::vector<std::vector<double>> steps(1, std::vector<double>(12, 30));
    for (size_t at : {2, 7, 4, 10}) {
        steps.push_back(steps.back());
        steps.back()[at] = 40 + double(at);
    }
    steps.push_back(steps.back());
    PieceMemo memo;
    std::vector<const Image*> handedOut;
    for (const auto& step : steps) {
        SCOPED_TRACE(handedOut.size());
        Data d;
        d.CPU = step;
        const PieceOut out = RenderPiece(p, d, testFonts(), o, &memo);
        EXPECT_TRUE(nearlySameImage(out, RenderPiece(p, d, testFonts(), o)));
        handedOut.push_back(out.Img.get());
    }
    // Two images take turns once the memo is warm, and the same reading
    // hands back the last one.
    EXPECT_EQ(handedOut[3], handedOut[1]);
    EXPECT_EQ(handedOut[4], handedOut[2]);
    EXPECT_EQ(handedOut[5], handedOut[4]);

    // An image someone still holds is never drawn into.
    Data d;
    d.CPU = steps[1];
    const PieceOut held = RenderPiece(p, d, testFonts(), o, &memo);
    const std::vector<uint8_t> shown = held.Img->Pix;
    for (size_t i : {2, 3, 4}) {
        d.CPU = steps[i];
        RenderPiece(p, d, testFonts(), o, &memo);
    }
    EXPECT_EQ(held.Img->Pix, shown);
}

// A metric piece is not drawn again while its settings and inputs hold,
// with or without effects; a change in any input it draws from, the
// drives of a drives piece among them, gives a new image.
TEST(RenderPiece, AMetricPieceIsDrawnAgainOnlyWhenItsInputsChange) {
    RenderOpts plain = opts();
    plain.shadow = 0;
    static const double load[] = {10, 20, 30}, moreLoad[] = {10, 20, 31};
    static const double rate[] = {1e3, 2e3}, moreRate[] = {1e3, 9e6};
    const Data base = [] {
        Data d;
        d.CPU = load;
        d.Down = rate;
        d.Drives = {{"C:", "System", 500ull << 30, 100ull << 30}};
        return d;
    }();
    struct {
        const char* what;
        PieceCfg p;
        RenderOpts o;
        void (*change)(Data&);
    } cases[] = {
        {"plain gauge, reading", piece("cpu", LVG, "minimal", "gauge"), plain, [](Data& d) { d.CPU = moreLoad; }},
        {"hud bars, reading", piece("cpu", LVG, "hud", "bars"), opts(), [](Data& d) { d.CPU = moreLoad; }},
        // The size shows in the gauges alone, not in the texts.
        {"hud drives, size", piece("disk", LVG, "hud", "led"), opts(),
         [](Data& d) { d.Drives[0].Total = 800ull << 30; }},
        {"plain drives, free space", piece("disk", LVG, "minimal", "led"), plain,
         [](Data& d) { d.Drives[0].Free = 50ull << 30; }},
        {"hud network, rate", piece("net", LVG, "hud"), opts(), [](Data& d) { d.Down = moreRate; }},
    };
    for (const auto& c : cases) {
        Data d = base;
        PieceMemo memo;
        const PieceOut first = RenderPiece(c.p, d, testFonts(), c.o, &memo);
        EXPECT_EQ(RenderPiece(c.p, d, testFonts(), c.o, &memo).Img, first.Img) << c.what;
        c.change(d);
        const PieceOut changed = RenderPiece(c.p, d, testFonts(), c.o, &memo);
        EXPECT_NE(changed.Img, first.Img) << c.what;
        EXPECT_TRUE(nearlySameImage(changed, RenderPiece(c.p, d, testFonts(), c.o))) << c.what;
    }
}

TEST(RenderPiece, AMemoIsNotUsedForTheClockWithoutEffectsOrForTheMapsAnimation) {
    RenderOpts plain = opts();
    plain.shadow = 0;
    RenderOpts map = opts();
    map.animate = true;
    struct {
        const char* what;
        PieceCfg p;
        RenderOpts o;
    } cases[] = {
        {"clock, no glow, no shadow", piece("clock", LVG, "minimal"), plain},
        {"map", piece("geo", LVG, "hud"), map},
    };
    for (const auto& c : cases) {
        PieceMemo memo;
        const PieceOut first = RenderPiece(c.p, Data{}, testFonts(), c.o, &memo);
        const PieceOut second = RenderPiece(c.p, Data{}, testFonts(), c.o, &memo);
        EXPECT_FALSE(memo.out.Img) << c.what;
        EXPECT_TRUE(sameImage(first, second)) << c.what;
        if (c.o.animate) {
            EXPECT_NE(second.Anim, first.Anim) << c.what;
        }
    }
}
