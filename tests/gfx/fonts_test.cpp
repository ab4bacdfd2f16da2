// Loading the fonts and the face cache.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "gfx/fonts/load_fonts.h"

namespace {

// A file that cannot be opened yields an empty string, which the caller has to check. Binary mode
// keeps the bytes free of newline translation.
std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Uses FreeType's two-step read: the first call has no buffer and only reports the table's length,
// the second fills the vector. A font without the table gives an empty vector.
std::vector<uint8_t> gposOf(const Font& font) {
    FT_ULong size = 0;
    FT_Load_Sfnt_Table(font.Face, TTAG_GPOS, 0, nullptr, &size);
    std::vector<uint8_t> table(size);
    if (size) FT_Load_Sfnt_Table(font.Face, TTAG_GPOS, 0, table.data(), &size);
    return table;
}

}  // namespace

TEST(LoadFonts, SystemFacesFallBackToInter) {
    std::string systemFont = readFile(SAMPLE_FONT_FILE);
    // Without this check an unreadable sample would surface below as a puzzling fallback to Inter.
    ASSERT_FALSE(systemFont.empty());
    // The arguments feed Light, Regular and Semi in that order. Only the first parses, so Light
    // takes the sample's name while the other two fall back to their Inter faces.
    Fonts f = LoadFonts(systemFont, "not a font file", "");
    EXPECT_EQ(f.Light->Name(), "Audiowide Regular");
    EXPECT_EQ(f.Regular->Name(), "Inter Regular");
    EXPECT_EQ(f.Semi->Name(), "Inter Medium");
}

TEST(LoadFonts, CompiledInFaces) {
    Fonts f = LoadFonts({}, {}, {});
    struct Case {
        const Font* font;
        const char* name;
    } cases[] = {
        {f.Light, "Inter Regular"},
        {f.Regular, "Inter Regular"},
        {f.Semi, "Inter Medium"},
        {f.HudM, "Electrolize Regular"},
        {f.Term, "VT323 Regular"},
        {f.Gauge, "B612 Regular"},
        {f.GaugeB, "B612 Bold"},
        {f.Stencil, "Saira Stencil One Regular"},
        {f.CondS, "Barlow Condensed SemiBold"},
        {f.CondB, "Barlow Condensed Bold"},
        {f.Plex, "IBM Plex Mono Regular"},
        {f.Wide, "Audiowide Regular"},
    };
    for (const Case& c : cases) {
        // Stops the test before a null font is dereferenced for its name.
        ASSERT_NE(c.font, nullptr) << c.name;
        EXPECT_EQ(c.font->Name(), c.name);
    }
    // The head-up display's three fields are one font, so they share faces.
    EXPECT_EQ(f.HudS, f.HudM);
    // The fields hold the same pointer, and the face cache relies on that to share sizes between
    // them.
    EXPECT_EQ(f.HudB, f.HudM);
}

// GoogleTest runs the call in a child process and matches the pattern against its stderr; the
// closing .+ demands some parser message after the prefix. Suites whose names end in DeathTest run
// before the others.
TEST(MustFontDeathTest, StopsWithTheParserError) {
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    EXPECT_DEATH(mustFont(junk, "junk"), "compiled-in font junk: .+");
}

TEST(FaceCache, QuarterPixelBuckets) {
    Fonts f = LoadFonts({}, {}, {});
    SizedFace* twelve = f.face(f.Regular, 12.0);
    ASSERT_NE(twelve, nullptr);
    // Px4 is the size in quarter pixels, rounded to nearest: 12.1 gives 48.4 and shares bucket 48,
    // while 12.2 gives 48.8 and opens bucket 49.
    EXPECT_EQ(twelve->Px4, 48);
    EXPECT_EQ(f.face(f.Regular, 12.1), twelve);
    SizedFace* next = f.face(f.Regular, 12.2);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, twelve);
    EXPECT_EQ(next->Px4, 49);
    // Three requests have created two faces.
    EXPECT_EQ(f.faceCount(), 2u);

    EXPECT_EQ(f.face(f.HudB, 12), f.face(f.HudS, 12));
    EXPECT_NE(f.face(f.Term, 12), f.face(f.Plex, 12));
}

TEST(FaceCache, HintingIsFixedByTheBucketsFirstRequest) {
    Fonts f = LoadFonts({}, {}, {});
    // The order of these requests matters, since a bucket keeps the hinting of whichever size
    // created it. 22.2 rounds to bucket 89 and gets a face of its own.
    EXPECT_TRUE(f.face(f.Regular, 22)->Hinted);
    EXPECT_FALSE(f.face(f.Regular, 22.2)->Hinted);
    EXPECT_TRUE(f.face(f.Regular, 22.1)->Hinted);  // bucket 88, made by the request for 22

    // A second set is needed because bucket 88 already exists, hinted, in the first. Here 22.1
    // creates it, so the later request for 22 gets an unhinted face.
    Fonts g = LoadFonts({}, {}, {});
    EXPECT_FALSE(g.face(g.Regular, 22.1)->Hinted);
    EXPECT_FALSE(g.face(g.Regular, 22)->Hinted);
}

TEST(FaceCache, HintedAdvancesAreWholePixels) {
    Fonts f = LoadFonts({}, {}, {});
    SizedFace* hinted = f.face(f.Regular, 13);
    SizedFace* unhinted = f.face(f.Regular, 31);
    bool fractional = false;
    for (char ch : std::string("abcdefghijklmnopqrstuvwxyz")) {
        // Advances are in 1/64 pixel, so a multiple of 64 is a whole pixel.
        EXPECT_EQ(hinted->glyph(uint32_t(ch)).Advance % 64, 0) << ch;
        fractional |= unhinted->glyph(uint32_t(ch)).Advance % 64 != 0;
    }
    // One fractional letter is enough, as an unhinted advance can also happen to be whole.
    EXPECT_TRUE(fractional);
}

TEST(FaceCache, EmptiedWhenANewFaceWouldPass160) {
    Fonts f = LoadFonts({}, {}, {});
    // Quarter-pixel steps from 8 to 48 give 161 separate buckets. All of them stay cached, because
    // the flush comes only with the next new size.
    for (int i = 0; i < 161; ++i) ASSERT_NE(f.face(f.Term, 8 + i * 0.25), nullptr);
    EXPECT_EQ(f.faceCount(), 161u);
    f.face(f.Term, 8);  // already cached: nothing is flushed
    EXPECT_EQ(f.faceCount(), 161u);
    // Size 100 is bucket 400, not yet cached. The cache is emptied before the new face goes in,
    // which leaves a count of 1.
    SizedFace* fresh = f.face(f.Term, 100);
    EXPECT_EQ(f.faceCount(), 1u);
    EXPECT_EQ(fresh->Px4, 400);
}

TEST(FaceCache, NoFaceForImpossibleSizes) {
    Fonts f = LoadFonts({}, {}, {});
    // 0.1 is positive but rounds to bucket 0. The final count shows that failed requests leave no
    // entry behind.
    for (double px : {0.0, -12.0, 0.1, double(NAN), double(INFINITY), 1e9}) EXPECT_EQ(f.face(f.Regular, px), nullptr) << px;
    EXPECT_EQ(f.face(nullptr, 12), nullptr);
    EXPECT_EQ(f.faceCount(), 0u);
}

TEST(PairKerning, DamagedTablesStayInBounds) {
    // A system font read from disk may be damaged anywhere: cut or scrambled
    // copies of a real table must parse and answer without reading past it
    // (the sanitizer build checks the reads).
    Fonts f = LoadFonts({}, {}, {});
    std::vector<uint8_t> gpos = gposOf(*f.Regular);
    ASSERT_GT(gpos.size(), 1000u);
    SizedFace* face = f.face(f.Regular, 30);
    uint16_t a = uint16_t(face->glyph('A').Index), v = uint16_t(face->glyph('V').Index);
    // The intact table must kern this pair closer together; otherwise the damaged copies would
    // prove nothing about real lookups.
    EXPECT_LT(PairKerning::Parse(gpos).kern(a, v), 0);

    std::vector<std::vector<uint8_t>> damaged;
    // The cuts range from an empty table, through one that ends inside the header, to one that
    // lacks only its last byte.
    for (size_t cut : {size_t(0), size_t(9), gpos.size() / 7, gpos.size() / 3, gpos.size() - 1})
        damaged.emplace_back(gpos.begin(), gpos.begin() + ptrdiff_t(cut));
    // The odd steps hit high and low bytes of the 16-bit fields in turn, and byte 0 is flipped in
    // each copy.
    for (size_t step : {size_t(3), size_t(17), size_t(101)}) {
        std::vector<uint8_t> scrambled = gpos;
        for (size_t i = 0; i < scrambled.size(); i += step) scrambled[i] ^= 0xFF;
        damaged.push_back(std::move(scrambled));
    }
    for (const std::vector<uint8_t>& table : damaged) {
        PairKerning k = PairKerning::Parse(table);
        // The kerning values are ignored, since damage may change them; what counts is that the
        // lookups return. Glyphs 0 and 65535 are the extremes of the index type.
        for (uint16_t left : {a, v, uint16_t(0), uint16_t(65535)})
            for (uint16_t right : {a, v, uint16_t(0), uint16_t(65535)}) k.kern(left, right);
    }
    EXPECT_TRUE(PairKerning::Parse({}).empty());
}
