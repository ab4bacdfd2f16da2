// PNG encoding: chunk structure and CRCs, and the pixels read back through
// zlib and the PNG row filters.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "gfx/canvas/png.h"

namespace {

// Takes encoded PNG and ICO bytes apart again and compares the result with the source pixels.
// chunksOf splits a PNG and checks its CRCs, decode checks the header and joins the IDAT chunks,
// and decodePixels inflates them and reverses the row filters. The outcome is straight, not
// premultiplied, RGBA, so expected values come from dividing the image's colours by alpha. The
// icon tests go by byte offsets instead and compare the embedded images with what EncodePNG
// returns for the same input.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Splits the file into chunks, checking the signature and every CRC.
std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(png.size() >= 8 && std::equal(signature, signature + 8, png.begin()));
    std::vector<Chunk> out;
    size_t at = 8;
    // A chunk takes at least 12 bytes: 4 for the length, 4 for the type and 4 for the CRC, with n
    // data bytes between type and CRC.
    while (at + 12 <= png.size()) {
        const uint32_t n = be32(&png[at]);
        EXPECT_LE(at + 12 + n, png.size());
        // EXPECT_LE only records the failure and carries on, so this break is what keeps a bad
        // length from leading the reads past the end.
        if (at + 12 + n > png.size()) break;
        const uint8_t* typeAndData = &png[at + 4];
        // The CRC covers type and data but not the length field, hence 4 + n bytes. It is stored
        // right behind them.
        EXPECT_EQ(be32(typeAndData + 4 + n), uint32_t(crc32(0, typeAndData, uInt(4 + n))));
        out.push_back({std::string(typeAndData, typeAndData + 4), {typeAndData + 4, typeAndData + 4 + n}});
        at += 12 + n;
    }
    // Bytes left over after the last whole chunk show up here.
    EXPECT_EQ(at, png.size());
    return out;
}

// Inflates the image data and undoes each row's filter: straight RGBA rows.
std::vector<uint8_t> decodePixels(const std::vector<uint8_t>& idat, int w, int h) {
    const size_t stride = size_t(w) * 4;
    // Each row carries one filter byte in front of its pixels. An image of 3 × 2 has a stride of
    // 12 and inflates to 13 * 2 = 26 bytes.
    std::vector<uint8_t> raw((stride + 1) * h);
    uLongf rawSize = uLongf(raw.size());
    // rawSize goes in as the room available and comes back as the bytes written, so the next check
    // catches data that is too short.
    EXPECT_EQ(uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())), Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    std::vector<uint8_t> out(stride * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t type = raw[(stride + 1) * y];
        const uint8_t* in = &raw[(stride + 1) * y + 1];
        uint8_t* cur = &out[stride * y];
        const uint8_t* up = y ? cur - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are taken from rows already restored, not from the filtered input: a is
            // the same channel one pixel to the left, b the one above, c the one above left.
            // Outside the image they count as 0.
            int a = i >= 4 ? cur[i - 4] : 0, b = up ? up[i] : 0, c = up && i >= 4 ? up[i - 4] : 0;
            int pred = 0;
            switch (type) {
                case 1: pred = a; break;
                case 2: pred = b; break;
                // The sum is an int, so 200 + 100 halves to 150 instead of wrapping at 256 first.
                case 3: pred = (a + b) / 2; break;
                case 4: {
                    // The Paeth predictor picks the neighbour closest to a + b - c, with ties
                    // going to a, then b. For a = 10, b = 20, c = 15 the estimate is 15 and c wins
                    // with distance 0.
                    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                // Type 0 means unfiltered and keeps pred at 0. Any other number fails the test
                // here.
                default: EXPECT_EQ(type, 0);
            }
            // Filters work modulo 256: 250 with a prediction of 10 gives 4.
            cur[i] = uint8_t(in[i] + pred);
        }
    }
    return out;
}

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

Decoded decode(const std::vector<uint8_t>& png) {
    std::vector<Chunk> chunks = chunksOf(png);
    EXPECT_GE(chunks.size(), 3u);
    // Returning an empty Decoded keeps front() and back() off an empty list, and the caller's
    // comparisons of size or pixels then fail.
    if (chunks.size() < 3) return {};
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    const std::vector<uint8_t>& hdr = chunks.front().data;
    EXPECT_EQ(hdr.size(), 13u);
    Decoded d{int(be32(&hdr[0])), int(be32(&hdr[4])), {}};
    // After width and height come bit depth 8, colour type 6 for RGBA, then compression, filter
    // method and interlace, all 0.
    EXPECT_EQ(std::vector<uint8_t>(hdr.begin() + 8, hdr.end()), (std::vector<uint8_t>{8, 6, 0, 0, 0}));
    std::vector<uint8_t> idat;
    // The IDAT chunks together form one zlib stream that may be cut at any byte, so they are
    // joined before inflating.
    for (const Chunk& c : chunks)
        if (c.type == "IDAT") idat.insert(idat.end(), c.data.begin(), c.data.end());
    d.rgba = decodePixels(idat, d.w, d.h);
    return d;
}

}  // namespace

TEST(EncodePNG, UnpremultipliesWithRounding) {
    Image img(3, 2);
    // Half of alpha is added before dividing: 64 at alpha 128 gives (16320 + 64) / 128 = 128,
    // where truncation would give 127. At alpha 3, a colour of 1 becomes 256 / 3 = 85.
    const uint8_t premultiplied[] = {
        128, 0, 0, 128,  64, 32, 0, 128,  1, 0, 0, 3,     // row 0
        0, 0, 0, 0,      9, 9, 9, 0,      10, 20, 30, 255,  // row 1: alpha 0 with stray colour
    };
    std::copy(std::begin(premultiplied), std::end(premultiplied), img.Pix.begin());
    std::vector<uint8_t> png;
    ASSERT_FALSE(EncodePNG(img, png));
    Decoded d = decode(png);
    EXPECT_EQ(d.w, 3);
    EXPECT_EQ(d.h, 2);
    const std::vector<uint8_t> want = {
        255, 0, 0, 128,  128, 64, 0, 128,  85, 0, 0, 3,
        0, 0, 0, 0,      0, 0, 0, 0,       10, 20, 30, 255,
    };
    EXPECT_EQ(d.rgba, want);
}

TEST(EncodePNG, CanvasRoundTripsThroughEveryRowFilter) {
    Canvas c = NewCanvas(nullptr, 64, 48, 1);
    c.RoundRect({30, 140, 220, 255}, 2, 2, 60, 44, 10);
    c.Circle({255, 200, 0, 160}, 32, 24, 15);
    // Neighbouring columns differ by 4 in red, and the last is 63 * 4 = 252, which still fits a
    // byte.
    for (int x = 0; x < 64; ++x) c.VLine({uint8_t(x * 4), 0, 0, 255}, x, 40, 48);
    std::vector<uint8_t> png;
    ASSERT_FALSE(EncodePNG(*c.Img, png));
    Decoded d = decode(png);
    // Has to stop the test on a mismatch, since the loop indexes both buffers with the same i.
    ASSERT_EQ(d.rgba.size(), c.Img->Pix.size());
    for (size_t i = 0; i < d.rgba.size(); i += 4) {
        const unsigned a = c.Img->Pix[i + 3];
        ASSERT_EQ(d.rgba[i + 3], a);
        for (int k = 0; k < 3; ++k) {
            // Integer form of the same rounding. Alpha 0 is handled apart because it cannot be
            // divided by, and its colour must come out as 0.
            const unsigned want = a ? std::min(255u, (c.Img->Pix[i + k] * 255 + a / 2) / a) : 0;
            ASSERT_EQ(d.rgba[i + k], want) << "byte " << i + k;
        }
    }
}

TEST(EncodePNG, ImageWithoutPixelsIsAnError) {
    // The buffer starts with bytes in it, so the test also shows that a failed encode empties it.
    std::vector<uint8_t> png = {1, 2, 3};
    EXPECT_TRUE(EncodePNG(Image(0, 5), png));
    EXPECT_TRUE(png.empty());
}

TEST(WritePNG, WritesTheEncodedBytes) {
    Image img(2, 2);
    img.Pix[3] = 255;
    // The test never creates this directory, so WritePNG has to. The process id keeps simultaneous
    // runs apart.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pelmar_png_" + std::to_string(::getpid()));
    const std::string path = (dir / "out.png").string();
    ASSERT_FALSE(WritePNG(path, img));
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> want;
    ASSERT_FALSE(EncodePNG(img, want));
    EXPECT_EQ(onDisk, want);
    std::filesystem::remove_all(dir);
}

// The icon directory: its header, one 16-byte entry per image pointing at
// that image's PNG, 256 written as 0.
TEST(EncodeICO, DirectoryPointsAtEachImagesPNG) {
    Image small(16, 16), large(256, 256);
    std::vector<uint8_t> ico;
    ASSERT_FALSE(EncodeICO({&small, &large}, ico));
    auto le16 = [&](size_t at) { return unsigned(ico[at] | ico[at + 1] << 8); };
    auto le32 = [&](size_t at) { return uint32_t(le16(at) | le16(at + 2) << 16); };
    // The header is 6 bytes and the two entries 16 each. This must hold before the fixed offsets
    // below are read.
    ASSERT_GE(ico.size(), 6u + 32u);
    EXPECT_EQ(le16(0), 0u);
    EXPECT_EQ(le16(2), 1u);
    EXPECT_EQ(le16(4), 2u);
    const Image* images[] = {&small, &large};
    // Image data starts right after the directory, at 38, and each PNG follows the one before
    // without a gap. The final check that the offset equals the file size rules out trailing
    // bytes.
    uint32_t expectAt = 6 + 32;
    for (size_t i = 0; i < 2; ++i) {
        const size_t e = 6 + 16 * i;
        // Width and height have one byte each, which cannot hold 256.
        EXPECT_EQ(ico[e], images[i]->W == 256 ? 0 : images[i]->W);
        EXPECT_EQ(ico[e + 1], images[i]->H == 256 ? 0 : images[i]->H);
        EXPECT_EQ(le16(e + 6), 32u);
        std::vector<uint8_t> png;
        ASSERT_FALSE(EncodePNG(*images[i], png));
        EXPECT_EQ(le32(e + 8), png.size());
        EXPECT_EQ(le32(e + 12), expectAt);
        ASSERT_LE(expectAt + png.size(), ico.size());
        EXPECT_TRUE(std::equal(png.begin(), png.end(), ico.begin() + expectAt));
        expectAt += uint32_t(png.size());
    }
    EXPECT_EQ(expectAt, ico.size());
}

TEST(EncodeICO, RefusesWhatAnIconCannotHold) {
    // 257 is one past the largest side, and the height of 16 is valid, so the width alone must
    // cause the refusal.
    Image none(0, 0), tooLarge(257, 16);
    std::vector<uint8_t> ico;
    EXPECT_TRUE(EncodeICO({}, ico));
    EXPECT_TRUE(EncodeICO({&none}, ico));
    EXPECT_TRUE(EncodeICO({&tooLarge}, ico));
}
