// Fonts and sized faces, on FreeType.
//
// A Font is one parsed font file. A SizedFace is a font at one pixel size
// with its hinting mode fixed when it is made; it answers advances, pair
// kerning and glyph coverage masks. Fonts holds the process's fonts and the
// face cache, keyed by font identity and quarter-pixel size.
//
// One point is one pixel (72 dpi): a size in pixels is what FreeType is asked
// for. Everything here runs on the user-interface thread; nothing is locked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "gfx/text/pair_kerning.h"

struct FT_FaceRec_;
struct FT_SizeRec_;

struct Font {
    FT_FaceRec_* Face = nullptr;
    // The file of a font read at run time: FreeType reads it in place for as
    // long as the face lives. Empty for compiled-in fonts, which stay put.
    std::string Bytes;
    // Kerning from the GPOS table; when it has none, FreeType's reading of
    // the old 'kern' table serves.
    PairKerning Kerning;

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    // Family and style, e.g. "Electrolize Regular".
    std::string Name() const;
};

// Parses a font file read at run time; the font keeps the bytes.
Error ParseFont(std::string bytes, std::unique_ptr<Font>& out);
// Parses bytes that outlive the font (compiled-in data); nothing is copied.
Error ParseFont(std::span<const uint8_t> bytes, std::unique_ptr<Font>& out);
// Parses a compiled-in font. Failing is a build defect, not a run-time
// condition: the program stops with the parser's error, naming `what`.
std::unique_ptr<Font> mustFont(std::span<const uint8_t> bytes, std::string_view what);

// A font at one size. Advances, kerning and masks are kept once asked for,
// so drawing the same texts again does not call FreeType.
struct SizedFace {
    struct Glyph {
        uint32_t Index;   // 0: the font has no glyph for the character
        int32_t Advance;  // 26.6 pixels
    };
    // A glyph's coverage: H rows of W bytes, top to bottom, placed with its
    // top-left corner at (pen x + Left, pen y − Top). Rows lie Stride()
    // bytes apart and are zero past W, so blending can run in whole groups
    // of four pixels.
    struct Mask {
        int Left, Top, W, H;
        const uint8_t* Cov;
        int Stride() const { return (W + 3) & ~3; }
    };
    // Glyph masks are kept for four horizontal pen phases (quarter pixels).
    static constexpr int Phases = 4;

    const Font* F;
    int Px4;      // the size in quarter pixels
    bool Hinted;  // full hinting, else none

    // Null when FreeType cannot make the font at that size.
    static std::unique_ptr<SizedFace> Make(const Font& font, int px4, bool hinted);
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;
    ~SizedFace();

    const Glyph& glyph(uint32_t codePoint);
    // Pair kerning between two glyph indices, 26.6 pixels (rounded to whole
    // pixels when hinted).
    int32_t kern(uint32_t left, uint32_t right);
    // The glyph drawn with its pen `phase` quarter pixels right of a whole
    // pixel. Empty (W or H 0) for blank glyphs and ones that fail to render.
    Mask mask(uint32_t index, int phase);

private:
    struct MaskAt {
        int Left, Top, W, H;
        size_t Offset;  // into coverage_
    };
    static constexpr int32_t notLoaded = INT32_MIN;
    // Kept pairs; the set is emptied when it reaches this size, which keeps
    // texts that never repeat from growing it without bound.
    static constexpr size_t maxKernPairs = 4096;

    SizedFace(const Font& font, int px4, bool hinted, FT_SizeRec_* size);
    void activate();
    Glyph load(uint32_t codePoint);
    int32_t lookUpKerning(uint32_t left, uint32_t right);

    FT_SizeRec_* size_;
    int32_t loadFlags_;
    bool hasKerning_;
    std::array<Glyph, 256> latin1_;  // by code point; Advance notLoaded until asked
    std::unordered_map<uint32_t, Glyph> otherGlyphs_;
    std::unordered_map<uint32_t, int32_t> kerning_;  // by left << 16 | right
    std::unordered_map<uint32_t, MaskAt> masks_;  // by glyph index × Phases + phase

    // The last answers by key, one slot per hash, in front of the maps: a
    // text drawn again finds its pairs and masks here without hashing into
    // a bucket list. Slots hold key + 1, so 0 marks an empty one.
    template <class V>
    struct Recent {
        struct Slot {
            uint32_t Key1 = 0;
            V Value{};
        };
        std::array<Slot, 256> Slots{};
        Slot& at(uint32_t key) { return Slots[(key * 2654435761u) >> 24]; }
    };
    Recent<int32_t> recentKerns_;
    Recent<MaskAt> recentMasks_;
    std::vector<uint8_t> coverage_;
};

struct Fonts {
    // Fields that name the same font share one object and so one set of
    // cached faces (HudM, HudS and HudB are one font).
    const Font* Light = nullptr;
    const Font* Regular = nullptr;
    const Font* Semi = nullptr;
    const Font* HudM = nullptr;
    const Font* HudS = nullptr;
    const Font* HudB = nullptr;
    const Font* Term = nullptr;
    const Font* Gauge = nullptr;
    const Font* GaugeB = nullptr;
    const Font* Stencil = nullptr;
    const Font* CondS = nullptr;
    const Font* CondB = nullptr;
    const Font* Plex = nullptr;
    const Font* Wide = nullptr;

    // Every font above, each once. Declared before the cache so that the
    // faces close before their fonts.
    std::vector<std::unique_ptr<Font>> Owned;

    // The cache holds at most this many faces before a request for a new
    // one empties it, so no more than MaxFaces + 1 exist at once.
    static constexpr size_t MaxFaces = 160;

    // The face of `font` for `px` pixels, from the bucket round(4·px). A new
    // face is hinted when px is 22 or less; the bucket keeps whichever mode
    // its first request chose. Null for a null font or a size FreeType
    // cannot make (not above 0, or past its 16-bit pixel sizes).
    SizedFace* face(const Font* font, double px) const;
    size_t faceCount() const { return faces_.size(); }

private:
    struct Key {
        const Font* F;
        int Px4;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.F) ^ (size_t(k.Px4) * 0x9E3779B97F4A7C15ull);
        }
    };
    // Caching a face does not change what the fonts draw, so const callers
    // (every canvas holds a const Fonts*) may fill it.
    mutable std::unordered_map<Key, std::unique_ptr<SizedFace>, KeyHash> faces_;
};
