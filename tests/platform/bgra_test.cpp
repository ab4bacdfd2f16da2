// The conversion to the window systems' pixel format: channel order, the
// constant alpha's rounding, and the rectangle reported as changed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/bgra.h"

namespace {

using plat::convertChanged;
using plat::PixelRect;

std::vector<uint8_t> image(int w, int h, uint32_t rgbaWord) {
    std::vector<uint8_t> v(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < v.size(); i += 4) std::memcpy(&v[i], &rgbaWord, 4);
    return v;
}

// Ten pixels: a whole run of eight and a short one of two.
TEST(Bgra, RedAndBlueTradePlaces) {
    constexpr int w = 10;
    std::vector<uint8_t> rgba(w * 4), out(w * 4), want(w * 4);
    for (int i = 0; i < w; ++i) {
        const uint8_t r = uint8_t(i), g = uint8_t(50 + i), b = uint8_t(100 + i), a = uint8_t(150 + i);
        const uint8_t in[] = {r, g, b, a}, bgra[] = {b, g, r, a};
        std::memcpy(&rgba[size_t(i) * 4], in, 4);
        std::memcpy(&want[size_t(i) * 4], bgra, 4);
    }
    convertChanged(out.data(), rgba.data(), w, 1, 255);
    EXPECT_EQ(out, want);
}

// Every channel value against every constant alpha: exactly c * k / 255
// rounded, the same as the window system's own scaling would give. The
// row is 259 pixels, so its last three take the path of a short run.
TEST(Bgra, ConstantAlphaScalesEveryChannelExactly) {
    std::vector<int> values(256);
    for (int c = 0; c < 256; ++c) values[size_t(c)] = c;
    values.insert(values.end(), {255, 128, 7});
    const int w = int(values.size());
    std::vector<uint8_t> rgba(size_t(w) * 4), out(size_t(w) * 4);
    for (int i = 0; i < w; ++i)
        for (int ch = 0; ch < 4; ++ch) rgba[size_t(i) * 4 + size_t(ch)] = uint8_t(values[size_t(i)]);
    for (int k = 0; k < 256; ++k) {
        convertChanged(out.data(), rgba.data(), w, 1, uint8_t(k));
        for (int i = 0; i < w; ++i)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ(out[size_t(i) * 4 + size_t(ch)], (values[size_t(i)] * k + 127) / 255)
                    << "pixel " << i << " k " << k;
    }
}

TEST(Bgra, ReportsTheRunsThatChanged) {
    constexpr int w = 20, h = 10;
    std::vector<uint8_t> src = image(w, h, 0x80402010), dst(size_t(w) * h * 4);
    EXPECT_EQ(convertChanged(dst.data(), src.data(), w, h, 255), (PixelRect{0, 0, w, h})) << "first frame: all of it";
    EXPECT_TRUE(convertChanged(dst.data(), src.data(), w, h, 255).empty()) << "the same frame again";

    struct Case {
        int x, y;
        PixelRect want;
    };
    // Runs of eight from the left edge; the last run of a row is short.
    const Case cases[] = {{0, 0, {0, 0, 8, 1}}, {13, 5, {8, 5, 16, 6}}, {19, 9, {16, 9, 20, 10}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> next = src;
        next[(size_t(c.y) * w + size_t(c.x)) * 4 + 3] ^= 1;  // one alpha bit of one pixel
        EXPECT_EQ(convertChanged(dst.data(), next.data(), w, h, 255), c.want) << c.x << "," << c.y;
        convertChanged(dst.data(), src.data(), w, h, 255);  // back to the base frame
    }
}

// With a region, only its pixels are converted and compared: a change
// outside it stays out of `dst` and out of the rectangle, and a region
// past the image's edges is cut to them.
TEST(Bgra, ARegionLimitsTheConversion) {
    constexpr int w = 20, h = 10;
    const std::vector<uint8_t> src = image(w, h, 0x80402010);
    struct Case {
        const char* what;
        PixelRect within;
        PixelRect want;
    } cases[] = {
        {"inside", {3, 2, 11, 4}, {3, 2, 11, 4}},
        {"past the edges", {15, 8, 40, 30}, {15, 8, 20, 10}},
        {"before the edges", {-5, -5, 2, 1}, {0, 0, 2, 1}},
        {"empty", {6, 6, 6, 9}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dst(size_t(w) * h * 4);
        const PixelRect got = convertChanged(dst.data(), src.data(), w, h, 255, &c.within);
        if (c.want.empty()) EXPECT_TRUE(got.empty()) << c.what;
        else EXPECT_EQ(got, c.want) << c.what;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool in = x >= c.want.left && x < c.want.right && y >= c.want.top && y < c.want.bottom;
                uint32_t v;
                std::memcpy(&v, &dst[(size_t(y) * w + size_t(x)) * 4], 4);
                ASSERT_EQ(v, in ? 0x80102040u : 0u) << c.what << " at " << x << "," << y;
            }
    }
}

}  // namespace
