// Pictures drawn once and laid from their kept pixels.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/canvas/canvas.h"
#include "gfx/canvas/patch_cache.h"
#include "pixels.h"

namespace {

struct Drawn {
    std::vector<uint8_t> pixels;
    int draws;  // how often the picture was drawn rather than laid
};

// A soft-edged disc at (x, 8) through the cache, on a fresh canvas of the
// given width and scale.
Drawn disc(PatchCache& cache, double x, double width = 32, double scale = 1) {
    Canvas c = NewCanvas(nullptr, width, 16, scale);
    int draws = 0;
    cache.lay(c, PatchKey().add(x), [&](Canvas& on) {
        ++draws;
        on.Circle(red, x, 8, 5.3);
    });
    return {c.Img->Pix, draws};
}

std::vector<uint8_t> drawnDirectly(double x, double width = 32, double scale = 1) {
    Canvas c = NewCanvas(nullptr, width, 16, scale);
    c.Circle(red, x, 8, 5.3);
    return c.Img->Pix;
}

}  // namespace

TEST(PatchCache, LaysWhatTheDrawingMakesAndDrawsOnlyForANewKeyOrCanvas) {
    PatchCache cache(size_t(1) << 20);
    struct Case {
        const char* what;
        double x, width, scale;
        int draws;
    } cases[] = {
        {"first", 10.25, 32, 1, 1},  {"again", 10.25, 32, 1, 0},   {"other key", 12.5, 32, 1, 1},
        {"first again", 10.25, 32, 1, 0}, {"wider canvas", 10.25, 40, 1, 1}, {"other scale", 10.25, 32, 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Drawn d = disc(cache, k.x, k.width, k.scale);
        EXPECT_EQ(d.draws, k.draws);
        EXPECT_EQ(d.pixels, drawnDirectly(k.x, k.width, k.scale));
    }
    EXPECT_EQ(cache.size(), 4u);
}

TEST(PatchCache, PicturesUsedLongestAgoGoPastTheBudget) {
    // A disc of radius 5.3 covers 12 × 12 pixels: 576 bytes.
    PatchCache cache(1200);
    disc(cache, 8);
    disc(cache, 12);
    disc(cache, 8);   // now the most recent
    disc(cache, 16);  // the third pushes out the one at 12
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(disc(cache, 8).draws, 0);
    EXPECT_EQ(disc(cache, 12).draws, 1);

    // A picture past the whole budget is still laid, and kept alone.
    PatchCache tiny(10);
    EXPECT_EQ(disc(tiny, 8).pixels, drawnDirectly(8));
    EXPECT_EQ(tiny.size(), 1u);
}

TEST(PatchCache, LaysOverContentAndLeavesNothingBehindForTheNextPicture) {
    PatchCache cache(size_t(1) << 20);
    Canvas c = NewCanvas(nullptr, 32, 16, 1);
    const Color blue{0, 0, 255, 255};
    c.RoundRect(blue, 0, 0, 32, 16, 0);
    cache.lay(c, PatchKey().add(1), [](Canvas& on) { on.RoundRect(Color{255, 0, 0, 128}, 4, 4, 8, 8, 0); });
    EXPECT_EQ(pixel(c, 8, 8), (Px{128, 0, 127, 255}));
    EXPECT_EQ(pixel(c, 20, 8), (Px{0, 0, 255, 255}));
    // A different picture drawn next starts from a clean image: nothing of
    // the first shows in it.
    Canvas d = NewCanvas(nullptr, 32, 16, 1);
    cache.lay(d, PatchKey().add(2), [](Canvas& on) { on.RoundRect(red, 20, 4, 8, 8, 0); });
    EXPECT_EQ(pixel(d, 8, 8), clear);
    EXPECT_EQ(pixel(d, 24, 8), (Px{255, 0, 0, 255}));
}
