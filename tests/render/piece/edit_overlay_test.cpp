#include <gtest/gtest.h>

#include "render/piece/painters.h"

namespace {

int alphaAt(const Canvas& c, int x, int y) { return c.Img->at(x, y)[3]; }

}  // namespace

// Each side starts its own 5-on, 4-off pattern at its first corner, going
// round clockwise: top rightwards, right downwards, bottom leftwards, left
// upwards.
TEST(DashedRect, EachSideStartsAFreshPatternClockwise) {
    Canvas c = NewCanvas(nullptr, 40, 20, 1);
    dashedRect(c, {255, 255, 255, 255}, {0.5, 0.5, 30, 10}, 1);
    struct Probe {
        int x, y;
        bool drawn;
        const char* where;
    } probes[] = {
        {3, 0, true, "top, first dash"},
        {7, 0, false, "top, first gap"},
        {12, 0, true, "top, second dash"},
        {30, 3, true, "right, first dash"},
        {30, 7, false, "right, first gap"},
        {30, 10, true, "right, last dash cut at the corner"},
        {26, 10, true, "bottom, first dash from the right"},
        {23, 10, false, "bottom, first gap from the right"},
        {0, 8, true, "left, first dash from the bottom"},
        {0, 3, false, "left, first gap from the bottom"},
        {15, 5, false, "inside"},
    };
    for (const Probe& p : probes) {
        if (p.drawn) EXPECT_GT(alphaAt(c, p.x, p.y), 200) << p.where;
        else EXPECT_EQ(alphaAt(c, p.x, p.y), 0) << p.where;
    }
}
