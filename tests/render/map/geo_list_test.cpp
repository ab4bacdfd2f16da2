// The destination list: which entries fit, in what order, with which tags
// and texts; and what the painter draws when there is nothing to list.
#include <gtest/gtest.h>

#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "map_fixture.h"
#include "render/map/map.h"

namespace {

// Checks geoListRows, which turns destinations into placed rows, and drawGeoList, which paints
// them. The helpers build lists whose counts fall with the index, so the expected order can be
// read off the names; shown() then reduces the rows to position, tag and text for comparison. The
// painter is tested by pixels: against a reference text when the list is empty, and for staying
// inside its rectangle when every name is far too long.
std::vector<GeoPoint> flaggedPlaces(int n) {
    std::vector<GeoPoint> out;
    // Even indexes are telemetry (TLM) and odd ones tracker (TRK), so the tags alternate down the
    // list.
    for (int i = 0; i < n; ++i)
        out.push_back(geoPlace(10, 10, "F" + std::to_string(i), 20 - i, i % 2 ? "tracker" : "telemetry",
                               "h" + std::to_string(i) + ".example"));
    return out;
}

// Counts start at 50, above the 20 of the flagged places, so a flagged entry that comes first does
// so because of its flag and not its count.
std::vector<GeoPoint> plainPlaces(int n) {
    std::vector<GeoPoint> out;
    for (int i = 0; i < n; ++i) out.push_back(geoPlace(10, 10, "P" + std::to_string(i), 50 - i));
    return out;
}

// Takes the first list by value and extends that copy, so callers can pass temporaries or keep
// their own list unchanged.
std::vector<GeoPoint> join(std::vector<GeoPoint> a, const std::vector<GeoPoint>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Row, column and the first text of each shown entry.
struct Shown {
    int row, column;
    std::string tag, text;
    // Lets EXPECT_EQ compare whole vectors, so a missing or extra row fails as well as a wrong
    // one.
    bool operator==(const Shown&) const = default;
};

// Leaves out count, colour and process, which have tests of their own below.
std::vector<Shown> shown(const std::vector<GeoRow>& rows) {
    std::vector<Shown> out;
    for (const GeoRow& r : rows) out.push_back({r.row, r.column, r.tag, r.text});
    return out;
}

// Found by the test framework through the type's namespace, so a mismatch prints readable rows
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{" << s.row << ", " << s.column << ", \"" << s.tag << "\", \"" << s.text << "\"}";
}

}  // namespace

TEST(GeoList, RowsGoToFlaggedEntriesFirstAndTheRestFillColumns) {
    struct Case {
        const char* name;
        std::vector<GeoPoint> dests;
        // A row is 16 units high: 80 and 95 both give five rows, 48 gives three and 20 gives one.
        // Widths of 260 and 300 hold two columns of unflagged entries, 200 holds one. With seven
        // flagged entries and five rows, one row is kept for the unflagged; three of the other
        // four show an entry and the last reads +4, since 7 − 3 = 4.
        double W, H;
        std::vector<Shown> want;
    } cases[] = {
        {"7 flagged, 3 unflagged, 5 rows: the fourth flagged row stands for four",
         join(flaggedPlaces(7), plainPlaces(3)), 200, 80,
         {{0, 0, "TLM", "h0.example  \u00b7  F0"},
          {1, 0, "TRK", "h1.example  \u00b7  F1"},
          {2, 0, "TLM", "h2.example  \u00b7  F2"},
          {3, 0, "+4", "h3.example and others"},
          {4, 0, "", "P0"}}},
        {"the same in a wide list: two unflagged entries on the last row",
         join(flaggedPlaces(7), plainPlaces(3)), 260, 95,
         {{0, 0, "TLM", "h0.example  \u00b7  F0"},
          {1, 0, "TRK", "h1.example  \u00b7  F1"},
          {2, 0, "TLM", "h2.example  \u00b7  F2"},
          {3, 0, "+4", "h3.example and others"},
          {4, 0, "", "P0"},
          {4, 1, "", "P1"}}},
        {"only flagged entries take every row", flaggedPlaces(7), 300, 80,
         {{0, 0, "TLM", "h0.example  \u00b7  F0"},
          {1, 0, "TRK", "h1.example  \u00b7  F1"},
          {2, 0, "TLM", "h2.example  \u00b7  F2"},
          {3, 0, "TRK", "h3.example  \u00b7  F3"},
          {4, 0, "+3", "h4.example and others"}}},
        {"flagged entries that fit need no overflow row", join(flaggedPlaces(2), plainPlaces(1)), 200, 80,
         {{0, 0, "TLM", "h0.example  \u00b7  F0"}, {1, 0, "TRK", "h1.example  \u00b7  F1"}, {2, 0, "", "P0"}}},
        {"no flagged entries: columns fill top to bottom", plainPlaces(7), 300, 48,
         {{0, 0, "", "P0"}, {1, 0, "", "P1"}, {2, 0, "", "P2"}, {0, 1, "", "P3"}, {1, 1, "", "P4"},
          {2, 1, "", "P5"}}},
        {"one row, with unflagged entries: it goes to them", join(flaggedPlaces(2), plainPlaces(2)), 200, 20,
         {{0, 0, "", "P0"}}},
        {"lower than a row still shows one", plainPlaces(2), 200, 5, {{0, 0, "", "P0"}}},
    };
    for (const Case& k : cases) EXPECT_EQ(shown(geoListRows(k.dests, k.W, k.H, false)), k.want) << k.name;
}

TEST(GeoList, BusiestFirstAndEqualCountsByPlaceName) {
    const std::vector<GeoPoint> dests = {
        geoPlace(1, 1, "Oslo", 2),  geoPlace(1, 1, "Bern", 5), geoPlace(1, 1, "Athens", 2),
        geoPlace(1, 1, "Zug", 1, "tracker", "z.example"),      geoPlace(1, 1, "Aa", 9, "ads", "a.example"),
        geoPlace(1, 1, "Lima", 2),
    };
    // Eight rows for six entries, so nothing is folded into an overflow row and the whole order is
    // visible. The flagged Zug comes before Bern although it has 1 connection against 5; Athens,
    // Lima and Oslo tie at 2 and go by name.
    std::vector<std::string> order;
    for (const GeoRow& r : geoListRows(dests, 200, 16 * 8, false)) order.push_back(r.flagged ? r.tag : r.text);
    EXPECT_EQ(order, (std::vector<std::string>{"ADS", "TRK", "Bern", "Athens", "Lima", "Oslo"}));
}

TEST(GeoList, FlaggedRowsCarryTagTextCountAndFlagColour) {
    struct Case {
        // The text joins host, process and place, and an empty part takes its separator with it.
        // Telemetry and tracker have tags of their own; the other flags give their first letters
        // in upper case, up to three bytes. In the Cyrillic flag a second letter would make four
        // bytes, so one letter remains.
        GeoPoint g;
        std::string tag, text;
    } cases[] = {
        {geoPlace(1, 1, "Dublin", 3, "telemetry", "t.example", "svchost.exe"), "TLM",
         "t.example  \u00b7  svchost.exe  \u00b7  Dublin"},
        {geoPlace(1, 1, "", 3, "tracker", "px.example", "chrome.exe"), "TRK", "px.example  \u00b7  chrome.exe"},
        {geoPlace(1, 1, "Paris", 3, "malware", "m.example"), "MAL", "m.example  \u00b7  Paris"},
        {geoPlace(1, 1, "", 3, "ad", "a.example"), "AD", "a.example"},
        // Three bytes, never half a character: É is two bytes, Р two.
        {geoPlace(1, 1, "", 3, "\u00e9bauche", "e.example"), "\u00c9B", "e.example"},
        {geoPlace(1, 1, "", 3, "\u0440\u0435\u043a\u043b\u0430\u043c\u0430", "r.example"), "\u0420", "r.example"},
    };
    for (const Case& k : cases) {
        const std::vector<GeoRow> rows = geoListRows(std::vector<GeoPoint>{k.g}, 300, 68, false);
        // Stops here on a wrong size, because the lines below index the first row.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].tag, k.tag) << k.g.Flag;
        EXPECT_EQ(rows[0].text, k.text) << k.g.Flag;
        EXPECT_EQ(rows[0].count, 3);
        EXPECT_EQ(rows[0].col, FlagColor(k.g.Flag)) << k.g.Flag;
    }
}

TEST(GeoList, HudWritesHostsProcessesAndPlacesInUpperCase) {
    const std::vector<GeoPoint> dests =
        join(flaggedPlaces(3), {geoPlace(1, 1, "M\u00fcnchen", 4, "", "", "firefox.exe +2")});
    // Three rows for three flagged entries and one plain one: the plain entry keeps a row, so the
    // second flagged row stands for two. Only data is put in upper case; the words "and others"
    // stay as they are. The plain row keeps its process in a separate field, not in its text.
    const std::vector<GeoRow> rows = geoListRows(dests, 300, 48, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "H0.EXAMPLE  \u00b7  F0");
    EXPECT_EQ(rows[1].text, "H1.EXAMPLE and others");
    EXPECT_EQ(rows[2].text, "M\u00dcNCHEN");
    EXPECT_EQ(rows[2].proc, "FIREFOX.EXE +2");
}

TEST(DrawGeoList, SaysSoWhenThereAreNoConnections) {
    struct Case {
        const char* style;
        double size;
    } cases[] = {{"glass", 10.5}, {"term", 15}};
    for (const Case& k : cases) {
        // The second canvas is the reference: the same message drawn directly, 12 units below the
        // top of the rectangle, at the size the style uses.
        MapPieceCanvas g(k.style, 300, 80), want(k.style, 300, 80);
        drawGeoList(g.c, g.th, Data{}, {10, 5, 280, 68});
        Text(want.c, want.th.FSub, "no remote connections", want.th.Text3, 0, k.size, 10, 17, 0.3);
        EXPECT_EQ(g.c.Img->Pix, want.c.Img->Pix) << k.style;
        // Without this, two blank canvases would also compare equal.
        EXPECT_GT(drawnCount(*g.c.Img), 100) << k.style;
    }
}

TEST(DrawGeoList, EntriesStayInsideTheirRectangle) {
    // Long names are shortened to their column; the tag box, dots and counts
    // stay within the list's width.
    std::vector<GeoPoint> dests = join(flaggedPlaces(3), plainPlaces(6));
    for (GeoPoint& g : dests) {
        g.Host += std::string(80, 'w');
        g.Label += std::string(60, 'W');
        g.Proc = std::string(40, 'x') + ".exe";
    }
    for (const char* style : {"hud", "glass", "term", "blueprint"}) {
        // The canvas is wider than the list on both sides, so spill has somewhere to show. The
        // list spans x = 20 to 320, and the check allows one more pixel on each side for soft
        // edges.
        MapPieceCanvas g(style, 400, 120);
        Data d;
        d.Dests = dests;
        // Five rows: three flagged entries, then two rows of plain ones in two columns, so both
        // kinds of row are tried with overlong names.
        drawGeoList(g.c, g.th, d, {20, 10, 300, 80});
        int outside = 0;
        for (int y = 0; y < g.c.Img->H; ++y)
            for (int x = 0; x < g.c.Img->W; ++x)
                if ((x < 19 || x > 321) && pixel(g.c, x, y).A != 0) ++outside;
        EXPECT_EQ(outside, 0) << style;
    }
}
