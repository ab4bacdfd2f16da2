/*
 * Tests the watchlist from text to lookup. ParseWatchlist turns lines of category and domain into
 * a rule map, and Match looks a host name up there, falling back to its parent domains. The
 * loading tests work on real files in the temporary directory, each clearing its own folder before
 * and after use. They check that a missing list is created from the built-in default, while a path
 * that exists but cannot be read yields no list.
 */
#include "services/traffic/watchlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/files.h"

namespace fs = std::filesystem;

TEST(Watchlist, MatchesDomainAndSubdomainsOnly) {
    Watchlist wl = ParseWatchlist("tracker example.org\n");
    // A match has to begin at a label boundary: "notexample.org" ends in the same letters as the
    // rule but is no subdomain of it. A miss gives two empty strings.
    struct Case {
        const char* name;
        const char* category;
        const char* domain;
    } cases[] = {
        {"example.org", "tracker", "example.org"},
        {"a.b.example.org", "tracker", "example.org"},
        {"EXAMPLE.ORG.", "tracker", "example.org"},
        {"notexample.org", "", ""},
        {"example.org.evil.net", "", ""},
        {"org", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        auto [category, domain] = wl.Match(c.name);
        EXPECT_EQ(category, c.category) << c.name;
        EXPECT_EQ(domain, c.domain) << c.name;
    }
}

TEST(Watchlist, NearestListedParentWins) {
    Watchlist wl = ParseWatchlist("tracker example.org\ntelemetry stats.example.org\n");
    EXPECT_EQ(wl.Match("x.stats.example.org").first, "telemetry");
    EXPECT_EQ(wl.Match("www.example.org").first, "tracker");
}

TEST(Watchlist, LineRules) {
    // Seven lines leave three rules: "lonely" has no domain, two lines hold only a comment or
    // blanks, and dup.example is listed twice. Category and domain are lower-cased, and the domain
    // loses its final dot.
    Watchlist wl = ParseWatchlist(
        "Tracker  Ads.Example.COM.  extra words   # comment\r\n"
        "lonely\n"
        "# tracker commented.out\n"
        "telemetry\tdup.example\n"
        "tracker dup.example\n"
        "Custom   odd.example # shown as written\n"
        "   \t  \n");
    EXPECT_EQ(wl.Len(), 3u);
    EXPECT_EQ(wl.rules.at("ads.example.com"), "tracker");
    EXPECT_EQ(wl.rules.at("dup.example"), "tracker");  // the later rule wins
    EXPECT_EQ(wl.rules.at("odd.example"), "custom");
}

TEST(Watchlist, OverlongLineEndsTheReading) {
    // The middle line is 65537 bytes, one over the limit. Rules read before it are kept, but
    // after.example is lost.
    std::string text = "tracker first.example\n" + std::string(64 * 1024 + 1, 'x') + "\ntracker after.example\n";
    Watchlist wl = ParseWatchlist(text);
    EXPECT_EQ(wl.Len(), 1u);
    EXPECT_TRUE(wl.rules.count("first.example"));
    // Exactly 64 KiB is still a line.
    text = "tracker first.example\n" + std::string(64 * 1024, 'x') + "\ntracker after.example\n";
    EXPECT_EQ(ParseWatchlist(text).Len(), 2u);
}

TEST(Watchlist, OddBytesDoNotBreakParsing) {
    // The explicit length of 60 keeps the text whole; without it the string would end at the
    // embedded NUL.
    std::string text("tracker nul\0.example\ntracker caf\xe9.example\ntracker ok.example", 60);
    Watchlist wl = ParseWatchlist(text);
    EXPECT_TRUE(wl.rules.count("ok.example"));
}

TEST(Watchlist, DefaultListShape) {
    // These figures pin the built-in list, so an edit to it must update them here and in the
    // missing-file test. As 12 + 28 = 40, no rule has another category.
    EXPECT_EQ(kDefaultWatchlist.size(), 2277u);
    Watchlist wl = ParseWatchlist(kDefaultWatchlist);
    EXPECT_EQ(wl.Len(), 40u);
    int telemetry = 0, tracker = 0;
    for (const auto& [domain, category] : wl.rules) {
        telemetry += category == "telemetry";
        tracker += category == "tracker";
    }
    EXPECT_EQ(telemetry, 12);
    EXPECT_EQ(tracker, 28);
    int sections = 0;
    size_t at = 0;
    while ((at = kDefaultWatchlist.find("\n# --- ", at)) != std::string_view::npos) ++sections, ++at;
    EXPECT_EQ(sections, 6);
}

TEST(Watchlist, MissingFileIsWrittenWithCrLf) {
    fs::path dir = fs::temp_directory_path() / "pelmar-watchlist-default";
    fs::remove_all(dir);
    std::string path = (dir / "sub" / "watchlist.txt").string();
    std::optional<Watchlist> wl = LoadWatchlist(path);
    ASSERT_TRUE(wl);
    EXPECT_EQ(wl->Len(), 40u);
    std::string bytes;
    ASSERT_FALSE(ReadFile(path, bytes));
    EXPECT_EQ(bytes, DefaultWatchlistFile());
    // Each LF of the built-in text gains one CR on disk, so the file grows by the number of line
    // ends.
    EXPECT_EQ(bytes.size(), 2277u + std::count(kDefaultWatchlist.begin(), kDefaultWatchlist.end(), '\n'));
    EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);

    std::ofstream(path, std::ios::binary) << "tracker mine.example\r\n";
    EXPECT_EQ(LoadWatchlist(path)->Len(), 1u);  // an existing file is never rewritten
    fs::remove_all(dir);
}

TEST(Watchlist, AFileThatCannotBeReadIsNeitherReplacedNorTakenAsEmpty) {
    fs::path dir = fs::temp_directory_path() / "pelmar-watchlist-unreadable";
    fs::remove_all(dir);
    // A directory under the file's name makes the path exist while reading it as a file fails.
    fs::create_directories(dir / "watchlist.txt");  // there, but no file to read
    EXPECT_FALSE(LoadWatchlist((dir / "watchlist.txt").string()));
    EXPECT_TRUE(fs::is_directory(dir / "watchlist.txt"));
    EXPECT_FALSE(fs::exists(dir / "watchlist.txt.tmp"));
    fs::remove_all(dir);
}
