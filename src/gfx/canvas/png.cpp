/*
 * Turns premultiplied images into PNG and Windows icon bytes in memory and writes them to disk.
 * EncodePNG divides the colours by alpha, filters the rows, deflates them with zlib and wraps the
 * result in checksummed chunks. EncodeICO collects one such PNG per image and places them behind a
 * directory of sizes and offsets. The file-writing functions encode everything first and touch the
 * disk only on success, through one shared helper that replaces the target by rename.
 */
#include "gfx/canvas/png.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/files.h"

namespace {

// CRC-32 as PNG chunks use it (reflected polynomial 0xEDB88320).
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        // Entry n is the effect of eight single-bit steps on the byte n, which lets crc32Of
        // advance a whole byte per lookup.
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The inversion on entry undoes the one on return, so an earlier result passed as crc continues
// that checksum over further bytes.
uint32_t crc32Of(const uint8_t* p, size_t n, uint32_t crc = 0) {
    const auto& t = crcTable();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Length, type, data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char type[5], const uint8_t* data, size_t n) {
    putBE32(out, uint32_t(n));
    // The checksum leaves out the length field, so the place where the type begins is remembered.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + n);
    putBE32(out, crc32Of(out.data() + typeAt, 4 + n));
}

// Needs a > 0, as it divides by it. Adding a / 2 rounds to nearest: c = 64, a = 128 gives 16384 /
// 128 = 128. A colour larger than its alpha would exceed 255 and is capped.
uint8_t unpremultiply(uint8_t c, uint8_t a) {
    unsigned v = (unsigned(c) * 255 + a / 2) / a;
    return uint8_t(v > 255 ? 255 : v);
}

// Paeth predictor of the PNG filter type 4.
uint8_t paeth(int a, int b, int c) {
    // Picks the neighbour closest to a + b - c. For a = 10, b = 20, c = 12, p is 18 and the
    // distances are 8, 2 and 6, so b wins. Ties go to a, then b; a decoder repeats this choice, so
    // the order must stay.
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Each row is written with the filter whose output has the smallest sum of
// absolute (signed) bytes, the usual heuristic for what deflates best.
std::vector<uint8_t> filteredRows(const std::vector<uint8_t>& straight, int w, int h) {
    const size_t stride = size_t(w) * 4;
    // Each row takes one extra byte in front for its filter type.
    std::vector<uint8_t> out((stride + 1) * size_t(h));
    std::vector<uint8_t> trial(stride), best(stride);
    const std::vector<uint8_t> zeros(stride, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* cur = straight.data() + stride * y;
        // The row above the first one counts as all zeros.
        const uint8_t* up = y > 0 ? cur - stride : zeros.data();
        uint64_t bestScore = UINT64_MAX;
        uint8_t bestType = 0;
        for (uint8_t type = 0; type <= 4; ++type) {
            uint64_t score = 0;
            for (size_t i = 0; i < stride; ++i) {
                int left = i >= 4 ? cur[i - 4] : 0, above = up[i], corner = i >= 4 ? up[i - 4] : 0;
                int pred = type == 0 ? 0 : type == 1 ? left : type == 2 ? above : type == 3 ? (left + above) / 2 : paeth(left, above, corner);
                // The difference wraps modulo 256, and the decoder's addition wraps back: 3 - 5 is
                // stored as 254, and 254 + 5 gives 3 again.
                trial[i] = uint8_t(cur[i] - pred);
                // Bytes from 128 up count as negative, so 254 adds 2 to the score.
                score += trial[i] < 128 ? trial[i] : 256 - trial[i];
            }
            if (score < bestScore) {
                bestScore = score;
                bestType = type;
                // Swapping avoids a copy; the old best left in trial is fully overwritten by the
                // next filter. On equal scores the lower type stays.
                best.swap(trial);
            }
        }
        uint8_t* row = out.data() + (stride + 1) * y;
        row[0] = bestType;
        std::copy(best.begin(), best.end(), row + 1);
    }
    return out;
}

}  // namespace

Error EncodePNG(const Image& img, std::vector<uint8_t>& out) {
    out.clear();
    if (img.W <= 0 || img.H <= 0) return {"a PNG needs at least one pixel"};

    std::vector<uint8_t> straight(img.Pix.size());
    for (size_t i = 0; i < img.Pix.size(); i += 4) {
        const uint8_t a = img.Pix[i + 3];
        // The test on alpha also keeps unpremultiply from dividing by zero.
        for (int k = 0; k < 3; ++k) straight[i + k] = a ? unpremultiply(img.Pix[i + k], a) : 0;
        straight[i + 3] = a;
    }
    const std::vector<uint8_t> raw = filteredRows(straight, img.W, img.H);

    // compressBound gives the worst-case size for the buffer. compress2 then overwrites packedSize
    // with the real length, so the IDAT chunk must use packedSize and not packed.size().
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {"the image could not be compressed"};

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    putBE32(header, uint32_t(img.W));
    putBE32(header, uint32_t(img.H));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk(out, "IHDR", header.data(), header.size());
    putChunk(out, "IDAT", packed.data(), packedSize);
    putChunk(out, "IEND", nullptr, 0);
    return {};
}

namespace {

// A developer's file: written beside the target and renamed over it, so a
// failed write never leaves half a file, but not forced to disk.
Error writeReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path target = PathFromUtf8(path);
    const std::filesystem::path tmp = PathFromUtf8(path + ".tmp");
    std::error_code ec;
    // A failure here is not reported on its own: opening the temporary file then fails, and the
    // check after writing catches it.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing before the check flushes the buffered bytes, so an error that shows only then is
        // caught too.
        out.close();
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return {"write " + path + ".tmp: the file could not be written"};
        }
    }
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        // The message is built before the clean-up, because remove overwrites ec.
        Error err{"rename " + path + ".tmp: " + ec.message()};
        std::filesystem::remove(tmp, ec);
        return err;
    }
    return {};
}

// Lowest byte first, as icon files need and unlike putBE32: the value 1 in two bytes becomes 1, 0.
void putLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

Error WritePNG(const std::string& path, const Image& img) {
    std::vector<uint8_t> bytes;
    if (Error e = EncodePNG(img, bytes)) return e;
    return writeReplacing(path, bytes);
}

Error EncodeICO(const std::vector<const Image*>& images, std::vector<uint8_t>& out) {
    if (images.empty() || images.size() > 0xFFFF) return {"an icon holds 1 to 65535 images"};
    // All images are encoded before any output, since the directory needs their sizes. An error up
    // to here leaves out as it was.
    std::vector<std::vector<uint8_t>> pngs(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const Image& img = *images[i];
        if (img.W < 1 || img.H < 1 || img.W > 256 || img.H > 256)
            return {"an icon image is 1 to 256 pixels a side, not " + std::to_string(img.W) + " x " +
                    std::to_string(img.H)};
        if (Error e = EncodePNG(img, pngs[i])) return e;
    }
    // ICONDIR, then one 16-byte ICONDIRENTRY per image, then the images.
    out.clear();
    putLE(out, 0, 2);  // reserved
    putLE(out, 1, 2);  // 1: icon
    putLE(out, uint32_t(images.size()), 2);
    // Offsets count from the start of the file. With two images the first PNG starts at 6 + 32 =
    // 38; if it is 1000 bytes long, the second starts at 1038.
    uint32_t at = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const Image& img = *images[i];
        out.push_back(uint8_t(img.W == 256 ? 0 : img.W));  // 0 stands for 256
        out.push_back(uint8_t(img.H == 256 ? 0 : img.H));
        out.push_back(0);   // no palette
        out.push_back(0);   // reserved
        putLE(out, 1, 2);   // colour planes
        putLE(out, 32, 2);  // bits per pixel
        putLE(out, uint32_t(pngs[i].size()), 4);
        putLE(out, at, 4);
        at += uint32_t(pngs[i].size());
    }
    // The order must match the directory entries, whose offsets assume the PNGs follow each other
    // without gaps.
    for (const auto& png : pngs) out.insert(out.end(), png.begin(), png.end());
    return {};
}

Error WriteICO(const std::string& path, const std::vector<const Image*>& images) {
    std::vector<uint8_t> bytes;
    if (Error e = EncodeICO(images, bytes)) return e;
    return writeReplacing(path, bytes);
}
