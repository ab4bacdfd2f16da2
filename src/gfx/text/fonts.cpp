/*
 * Opens fonts through FreeType and serves glyph advances, kerning and coverage masks for one font
 * at one size. Fonts::face rounds the size to quarter pixels and finds or makes a SizedFace, which
 * fills its caches on demand. All sizes of a font share its FT_Face, so a method must call
 * activate before FreeType work that depends on the size. Lengths are FreeType's 26.6 fixed point,
 * 64 to a pixel. A Font must outlive its SizedFaces, because FT_Done_Face also frees the sizes
 * made on it.
 */
#include "gfx/text/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One FreeType library for the process, made on first use. Fonts made
// afterwards are destroyed before it.
struct Library {
    FT_Library lib = nullptr;
    FT_Error err = 0;
    Library() { err = FT_Init_FreeType(&lib); }
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

Library& library() {
    static Library l;
    return l;
}

std::string errorText(FT_Error e) {
    if (const char* s = FT_Error_String(e)) return s;
    return "FreeType error " + std::to_string(e);
}

// FreeType reads the font from the given memory without copying it. Owned bytes are therefore
// moved into the Font before their address is taken, and data passed in from outside must outlive
// the Font. out is set only on success; on an early return the Font's destructor closes any face
// already stored in it.
Error openFace(const uint8_t* data, size_t size, std::unique_ptr<Font>& out, std::string bytes) {
    Library& l = library();
    if (l.err) return {"cannot start FreeType: " + errorText(l.err)};
    auto font = std::make_unique<Font>();
    font->Bytes = std::move(bytes);
    if (!font->Bytes.empty()) {
        data = reinterpret_cast<const uint8_t*>(font->Bytes.data());
        size = font->Bytes.size();
    }
    FT_Face face = nullptr;
    if (FT_Error e = FT_New_Memory_Face(l.lib, data, FT_Long(size), 0, &face)) return {errorText(e)};
    font->Face = face;
    if (!FT_IS_SCALABLE(face)) return {"not an outline font"};
    FT_ULong gposSize = 0;
    // The first call, without a buffer, asks for the table's length; the second reads it. If
    // either fails, Kerning stays empty and lookUpKerning turns to FreeType's own kerning.
    if (FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, nullptr, &gposSize) == 0 && gposSize > 0) {
        std::vector<uint8_t> gpos(gposSize);
        if (FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, gpos.data(), &gposSize) == 0)
            font->Kerning = PairKerning::Parse(std::move(gpos));
    }
    out = std::move(font);
    return {};
}

constexpr int32_t hintedFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
constexpr int32_t unhintedFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Glyphs whose mask would pass this many pixels are not drawn, the same
// bound the canvas puts on a fill.
constexpr int64_t maxMaskPixels = int64_t(1) << 24;

}  // namespace

Font::~Font() {
    // Runs before the members are destroyed, so Bytes is still there while the face closes.
    if (Face) FT_Done_Face(Face);
}

std::string Font::Name() const {
    if (!Face) return {};
    std::string name = Face->family_name ? Face->family_name : "";
    if (Face->style_name) name += std::string(name.empty() ? "" : " ") + Face->style_name;
    return name;
}

Error ParseFont(std::string bytes, std::unique_ptr<Font>& out) {
    if (bytes.empty()) return {"empty font file"};
    return openFace(nullptr, 0, out, std::move(bytes));
}

Error ParseFont(std::span<const uint8_t> bytes, std::unique_ptr<Font>& out) {
    if (bytes.empty()) return {"empty font file"};
    return openFace(bytes.data(), bytes.size(), out, {});
}

std::unique_ptr<Font> mustFont(std::span<const uint8_t> bytes, std::string_view what) {
    std::unique_ptr<Font> font;
    if (Error err = ParseFont(bytes, font)) {
        std::fprintf(stderr, "pelmar: compiled-in font %.*s: %s\n", int(what.size()), what.data(),
                     err.msg.c_str());
        std::abort();
    }
    return font;
}

// The FT_Size has no owner until the last line, so a failure after FT_New_Size must release it
// here. For 13.5 pixels px4 is 54, and 54 * 16 = 864 = 13.5 * 64.
std::unique_ptr<SizedFace> SizedFace::Make(const Font& font, int px4, bool hinted) {
    FT_Size size = nullptr;
    if (!font.Face || FT_New_Size(font.Face, &size)) return nullptr;
    // Quarter pixels to 26.6 points; at 72 dpi a point is a pixel.
    if (FT_Activate_Size(size) || FT_Set_Char_Size(font.Face, 0, FT_F26Dot6(px4) * 16, 72, 72)) {
        FT_Done_Size(size);
        return nullptr;
    }
    return std::unique_ptr<SizedFace>(new SizedFace(font, px4, hinted, size));
}

SizedFace::SizedFace(const Font& font, int px4, bool hinted, FT_SizeRec_* size)
    : F(&font),
      Px4(px4),
      Hinted(hinted),
      size_(size),
      loadFlags_(hinted ? hintedFlags : unhintedFlags),
      hasKerning_(FT_HAS_KERNING(font.Face)) {
    latin1_.fill({0, notLoaded});
}

SizedFace::~SizedFace() { FT_Done_Size(size_); }

// The font's faces share one FT_Face: the size in use is switched per call.
void SizedFace::activate() {
    if (F->Face->size != size_) FT_Activate_Size(size_);
}

SizedFace::Glyph SizedFace::load(uint32_t codePoint) {
    activate();
    Glyph g{FT_Get_Char_Index(F->Face, codePoint), 0};
    // A character the font lacks takes the advance of its missing-glyph box,
    // which is also what gets drawn.
    if (FT_Load_Glyph(F->Face, g.Index, loadFlags_) == 0) g.Advance = int32_t(F->Face->glyph->advance.x);
    return g;
}

const SizedFace::Glyph& SizedFace::glyph(uint32_t codePoint) {
    if (codePoint < latin1_.size()) {
        Glyph& g = latin1_[codePoint];
        if (g.Advance == notLoaded) g = load(codePoint);
        return g;
    }
    auto it = otherGlyphs_.find(codePoint);
    if (it == otherGlyphs_.end()) it = otherGlyphs_.emplace(codePoint, load(codePoint)).first;
    return it->second;
}

// Looks in recentKerns_, then in the map, and only then computes; pairs with no kerning are stored
// too. The key packs two 16-bit indices, 3 and 5 giving 196613, hence the range check. A full map
// is emptied whole, which bounds its memory.
int32_t SizedFace::kern(uint32_t left, uint32_t right) {
    if (left == 0 || right == 0 || left > 0xFFFF || right > 0xFFFF) return 0;
    uint32_t key = left << 16 | right;
    auto& slot = recentKerns_.at(key);
    if (slot.Key1 == key + 1) return slot.Value;
    auto it = kerning_.find(key);
    if (it == kerning_.end()) {
        if (kerning_.size() >= maxKernPairs) kerning_.clear();
        it = kerning_.emplace(key, lookUpKerning(left, right)).first;
    }
    slot = {key + 1, it->second};
    return it->second;
}

int32_t SizedFace::lookUpKerning(uint32_t left, uint32_t right) {
    if (!F->Kerning.empty()) {
        int units = F->Kerning.kern(uint16_t(left), uint16_t(right));
        if (units == 0) return 0;
        // Font units become 26.6 pixels; hinted text rounds to whole pixels, so -40 becomes -64
        // and 20 becomes 0.
        int32_t v = int32_t(FT_MulFix(units, size_->metrics.x_scale));
        return Hinted ? (v + 32) & ~63 : v;
    }
    if (!hasKerning_) return 0;
    // FT_Get_Kerning scales by the active size, unlike the branch above, which reads size_
    // directly.
    activate();
    FT_Vector d{};
    FT_Get_Kerning(F->Face, left, right, Hinted ? FT_KERNING_DEFAULT : FT_KERNING_UNFITTED, &d);
    return int32_t(d.x);
}

// phase must lie in 0 to Phases - 1, or keys of neighbouring glyphs collide. The returned pointer
// holds until a later call renders a new glyph, since coverage_ may then move; the cache keeps
// offsets for that reason.
SizedFace::Mask SizedFace::mask(uint32_t index, int phase) {
    uint32_t key = index * Phases + uint32_t(phase);
    auto& slot = recentMasks_.at(key);
    if (slot.Key1 == key + 1) return {slot.Value.Left, slot.Value.Top, slot.Value.W, slot.Value.H,
                                      coverage_.data() + slot.Value.Offset};
    auto it = masks_.find(key);
    if (it == masks_.end()) {
        MaskAt m{0, 0, 0, 0, 0};
        activate();
        // This slot is FreeType's and hides the cache slot until the block ends.
        FT_GlyphSlot slot = F->Face->glyph;
        if (FT_Load_Glyph(F->Face, index, loadFlags_) == 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Translate(&slot->outline, phase * (64 / Phases), 0);
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            // Bounds the bitmap before it is rendered; the 2 allows for partly covered pixels at
            // both ends. A box from 10 to 650 gives 640 / 64 + 2 = 12.
            int64_t w = (int64_t(box.xMax) - box.xMin) / 64 + 2, h = (int64_t(box.yMax) - box.yMin) / 64 + 2;
            if (w * h <= maxMaskPixels && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
                slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                const FT_Bitmap& bm = slot->bitmap;
                m = {slot->bitmap_left, slot->bitmap_top, int(bm.width), int(bm.rows), coverage_.size()};
                const size_t stride = size_t(Mask{0, 0, m.W, 0, nullptr}.Stride());
                coverage_.resize(coverage_.size() + stride * bm.rows);
                for (unsigned row = 0; row < bm.rows; ++row)
                    std::memcpy(coverage_.data() + m.Offset + row * stride, bm.buffer + ptrdiff_t(row) * bm.pitch,
                                bm.width);
            }
        }
        // Failures are stored too, as an empty mask, so they are not tried again.
        it = masks_.emplace(key, m).first;
    }
    const MaskAt& m = it->second;
    slot = {key + 1, m};
    return {m.Left, m.Top, m.W, m.H, coverage_.data() + m.Offset};
}

SizedFace* Fonts::face(const Font* font, double px) const {
    // FreeType's pixel sizes are 16-bit; the bound also keeps 4·px an int.
    if (!font || !font->Face || !(px > 0) || !(px < 65536)) return nullptr;
    Key key{font, int(std::lround(px * 4))};
    if (key.Px4 < 1) return nullptr;
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    // Emptying the cache destroys every SizedFace in it, so pointers from earlier calls must not
    // be kept across this one.
    if (faces_.size() > MaxFaces) faces_.clear();
    auto made = SizedFace::Make(*font, key.Px4, px <= 22);
    if (!made) return nullptr;
    return faces_.emplace(key, std::move(made)).first->second.get();
}
