/*
 * Tests how the spotter links network addresses to watched names: scanCache collects names and
 * addresses from a fake DNS cache, and classify looks an address up in what was collected. Other
 * tests cover process names, the flagged log with its rotation and escaping, watchlist reloads and
 * the health text. Each test gets its own folder with a two-entry watchlist, and most set the fake
 * first, build the spotter with make and then move its clock by hand instead of waiting. The
 * background task runs in one test only.
 */
#include "services/traffic/spotter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/files.h"
#include "platform/fake/fake_platform.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Spotter : public ::testing::Test {
protected:
    void SetUp() override {
        plat::fake::reset();
        // Named after the test, so tests running side by side in separate processes do not share
        // files. Removing it first clears what an aborted run left behind.
        dir = fs::temp_directory_path() /
              ("pelmar-spotter-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "cfg");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a spotter reads it. Its two entries are easily told from the 40 of the default list.
        std::ofstream(dir / "cfg" / "watchlist.txt") << "tracker example.org\ntelemetry telemetry.example\n";
    }
    void TearDown() override {
        // The spotter goes first, so it no longer uses the folder when that is removed.
        sp.reset();
        fs::remove_all(dir);
    }
    // A spotter with the task stopped and a clock the test moves.
    spotter& make() {
        sp = newSpotter((dir / "cfg").string(), (dir / "cache").string(), false);
        // Reads the fixture's clock at each call, so moving clock takes effect at once. The
        // constructor ran before this clock was in place, so started is set again to match; health
        // depends on the time since then.
        sp->now = [this] { return clock; };
        sp->started = clock;
        return *sp;
    }
    std::string log() {
        std::string s;
        (void)ReadFile((dir / "cache" / "flagged.log").string(), s);
        return s;
    }

    fs::path dir;
    // A fixed moment, so stamps in the log can be predicted.
    spotter::Time clock = spotter::Time{} + 1000h;
    std::unique_ptr<spotter> sp;
};

}  // namespace

TEST_F(Spotter, FlagsAddressesOfWatchedNames) {
    auto& st = plat::fake::state();
    // The two spellings of a.b.example.org become one name, leaving three. notexample.org ends in
    // the watched text but not at a dot, so it must not match.
    st.dnsNames = {"A.B.Example.org", "notexample.org", "a.b.example.org", "cdn.other.net"};
    st.dnsAddresses["a.b.example.org"] = {"203.0.113.5", "2001:db8::5"};
    st.dnsAddresses["notexample.org"] = {"203.0.113.6"};
    st.dnsAddresses["cdn.other.net"] = {"203.0.113.6"};
    spotter& s = make();
    s.scanCache();
    EXPECT_EQ(s.cached, 3);  // lower-cased, repeats counted once

    auto c = s.classify("203.0.113.5");
    EXPECT_EQ(c.category, "tracker");
    EXPECT_EQ(c.domain, "example.org");
    EXPECT_EQ(c.name, "a.b.example.org");
    EXPECT_EQ(s.classify("2001:db8::5").category, "tracker");

    c = s.classify("203.0.113.6");  // no match: the shortest name, not flagged
    EXPECT_EQ(c.category, "");
    // 13 characters against 14 for notexample.org, which shares the address.
    EXPECT_EQ(c.name, "cdn.other.net");

    c = s.classify("198.51.100.1");
    EXPECT_EQ(c.category + c.domain + c.name, "");
}

TEST_F(Spotter, QueriesEachNameOncePerMinuteAndForgetsAfterAnHour) {
    auto& st = plat::fake::state();
    st.dnsNames = {"example.org"};
    st.dnsAddresses["example.org"] = {"203.0.113.5"};
    spotter& s = make();
    s.scanCache();
    // One second short of the minute, so the second scan must not query again; at exactly 60
    // seconds it must.
    clock += 59s;
    s.scanCache();
    EXPECT_EQ(st.dnsQueries.size(), 1u);
    clock += 1s;
    s.scanCache();
    EXPECT_EQ(st.dnsQueries.size(), 2u);

    st.dnsNames.clear();  // gone from the cache: remembered for an hour after last seen
    // The name was last seen in the scan just before, so exactly one hour later it is still known,
    // and one second more drops it.
    clock += 1h;
    s.scanCache();
    EXPECT_EQ(s.classify("203.0.113.5").category, "tracker");
    clock += 1s;
    s.scanCache();
    EXPECT_EQ(s.classify("203.0.113.5").category, "");
    // Both maps must be emptied, or they would grow with every name ever seen.
    EXPECT_TRUE(s.names.empty());
    EXPECT_TRUE(s.queried.empty());
}

TEST_F(Spotter, ProcessNames) {
    auto& st = plat::fake::state();
    st.images[1234] = "C:\\Program Files\\App\\Browser.EXE";
    st.images[77] = "/usr/bin/tool";
    spotter& s = make();
    // On Windows, 0 and 4 are the fixed ids of the idle and system processes; neither has an image
    // set in the fake.
    EXPECT_EQ(s.procName(0), "idle");
    EXPECT_EQ(s.procName(4), "system");
    // Folders, capitals and the .exe ending are dropped. A process without an image falls back to
    // its number.
    EXPECT_EQ(s.procName(1234), "browser");
    EXPECT_EQ(s.procName(77), "tool");
    EXPECT_EQ(s.procName(999), "pid 999");

    // Taken after the lookups above, so only new queries count.
    int queries = st.imageQueries;
    clock += 29s;
    s.procName(1234);
    EXPECT_EQ(st.imageQueries, queries);  // cached for 30 seconds
    clock += 1s;
    s.procName(1234);
    EXPECT_EQ(st.imageQueries, queries + 1);
}

TEST_F(Spotter, LogsEachNameAndProcessPairOnce) {
    spotter& s = make();
    s.logFirst("tracker", "a.example.org", "browser", "Paris, FR", "203.0.113.5");
    s.logFirst("tracker", "a.example.org", "browser", "Paris, FR", "203.0.113.5");
    // Same name but another process, so this pair gets a line of its own.
    s.logFirst("tracker", "a.example.org", "mailer", "unknown location", "2001:db8::5");
    std::string text = log();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    std::string first = text.substr(0, text.find("\r\n") + 2);
    // 19-character stamp, then padded columns.
    ASSERT_GE(first.size(), 19u);
    EXPECT_EQ(first.substr(19),
              "  tracker    browser                   a.example.org                                  "
              "203.0.113.5                              Paris, FR\r\n");
    // Only the separators of the stamp are checked here, as in "1970-02-11 16:00:00".
    EXPECT_EQ(first[4], '-');
    EXPECT_EQ(first[10], ' ');
    EXPECT_EQ(first[13], ':');
}

TEST(FlaggedLogLine, LongValuesStayWholeAndWidthsCountCharacters) {
    std::string line = flaggedLogLine("2026-12-15 10:00:00", "telemetry+", "\u00e9diteur", "n", "a", "");
    EXPECT_EQ(line, "2026-12-15 10:00:00  telemetry+  \u00e9diteur" + std::string(17, ' ') + "  n" +
                        std::string(44, ' ') + "  a" + std::string(38, ' ') + "  \r\n");
}

TEST_F(Spotter, LogRotatesPastTwoMebibytes) {
    fs::create_directories(dir / "cache");
    // One byte over the limit of 2 x 1024 x 1024 = 2097152. The older file is replaced, and the
    // new log starts with a single line.
    std::ofstream(dir / "cache" / "flagged.log", std::ios::binary) << std::string(2097153, 'x');
    std::ofstream(dir / "cache" / "flagged.log.old", std::ios::binary) << "older";
    spotter& s = make();
    s.logFirst("tracker", "a.example.org", "browser", "", "203.0.113.5");
    EXPECT_EQ(fs::file_size(dir / "cache" / "flagged.log.old"), 2097153u);
    std::string text = log();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);

    // Exactly 2 MiB is not rotated.
    std::ofstream(dir / "cache" / "flagged.log", std::ios::binary | std::ios::trunc) << std::string(2097152, 'y');
    // Uses another name, because the pair logged above would be skipped and nothing would be
    // written.
    s.logFirst("tracker", "b.example.org", "browser", "", "203.0.113.5");
    EXPECT_GT(fs::file_size(dir / "cache" / "flagged.log"), 2097152u);
}

TEST_F(Spotter, UnwritableLogIsSilentAndNotRetried) {
    fs::create_directories(dir / "cache" / "flagged.log");  // a folder where the file should be
    spotter& s = make();
    s.logFirst("tracker", "a.example.org", "browser", "", "203.0.113.5");
    // The pair is recorded although the write failed, so the next call with it does not try again.
    EXPECT_TRUE(s.logged.count("a.example.org|browser"));
}

TEST_F(Spotter, WatchlistReloadsWhenChangedAndIsRestoredWhenDeleted) {
    spotter& s = make();
    EXPECT_EQ(s.wl->Len(), 2u);
    fs::path file = dir / "cfg" / "watchlist.txt";
    std::ofstream(file, std::ios::trunc) << "tracker only.example\n";
    // A rewrite soon after the first may carry the same file time; moving it forward makes the
    // change certain to be noticed.
    fs::last_write_time(file, fs::last_write_time(file) + 1s);
    s.reloadWatchlist();
    EXPECT_EQ(s.wl->Len(), 1u);

    s.reloadWatchlist();  // unchanged: same object
    auto same = s.wl;
    s.reloadWatchlist();
    EXPECT_EQ(s.wl, same);

    fs::remove(file);
    s.reloadWatchlist();
    EXPECT_EQ(s.wl->Len(), 40u);
    std::string bytes;
    // ReadFile returns its error, so false means that it succeeded.
    ASSERT_FALSE(ReadFile(file.string(), bytes));
    EXPECT_EQ(bytes, DefaultWatchlistFile());
}

TEST_F(Spotter, AnUnreadableWatchlistKeepsTheLastGoodListUntilItReadsAgain) {
    spotter& s = make();
    ASSERT_EQ(s.wl->Len(), 2u);
    fs::path file = dir / "cfg" / "watchlist.txt";
    fs::remove(file);
    // A folder in the file's place exists but cannot be read. That must be told apart from a
    // deleted file: deletion brings the default list back, while a failed read keeps the list in
    // memory.
    fs::create_directories(file);  // there, and not readable as a file
    s.reloadWatchlist();
    EXPECT_EQ(s.wl->Len(), 2u);
    EXPECT_EQ(s.wl->Match("a.example.org").first, "tracker");
    EXPECT_TRUE(fs::is_directory(file)) << "not replaced by the default";

    fs::remove(file);
    std::ofstream(file) << "telemetry other.example\n";
    fs::last_write_time(file, fs::last_write_time(file) + 1s);
    s.reloadWatchlist();
    EXPECT_EQ(s.wl->Len(), 1u);
}

TEST_F(Spotter, LogFieldsCannotForgeLines) {
    spotter& s = make();
    // The name carries a line break and text shaped like an entry; written raw, it would add a
    // second line. The lone \xfc is not valid UTF-8, so it is escaped as a byte.
    s.logFirst("tracker", "a.example.org\r\n2026-01-01 00:00:00  tracker  x", "evil\x7f\x1b[2J", "Z\xfcrich, CH",
               "203.0.113.5");
    std::string text = log();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("a.example.org\\r\\n2026-01-01 00:00:00  tracker  x"), std::string::npos) << text;
    EXPECT_NE(text.find("evil\\x7f\\x1b[2J"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("  Z\\xfcrich, CH\r\n")) << text;
}

TEST(FlaggedLogLine, EscapesWhatIsNotPrintableUtf8InEveryField) {
    EXPECT_EQ(flaggedLogLine("t", "a\tb", "p\\q", "n\u2028", "\x01", "Z\u00fcrich \xff"),
              "t  a\\tb       p\\\\q" + std::string(20, ' ') + "  n\\u2028" + std::string(38, ' ') + "  \\x01" +
                  std::string(35, ' ') + "  Z\u00fcrich \\xff\r\n");
}

TEST_F(Spotter, StopsAppendingWhenTheLogCannotBeRotated) {
    fs::create_directories(dir / "cache");
    std::ofstream(dir / "cache" / "flagged.log", std::ios::binary) << std::string(2097153, 'x');
    plat::fake::sys().replaceError = "rename: access denied";
    spotter& s = make();
    s.logFirst("tracker", "a.example.org", "browser", "", "203.0.113.5");
    // The size is unchanged, so nothing was added. A log that cannot be rotated stops growing
    // instead of passing the limit further with every entry.
    EXPECT_EQ(fs::file_size(dir / "cache" / "flagged.log"), 2097153u);
}

TEST_F(Spotter, HealthTexts) {
    plat::fake::state().dnsAvailable = false;
    EXPECT_EQ(make().health(), "DNS cache API missing: flagging off");

    plat::fake::reset();
    spotter& s = make();
    s.scanCache();
    EXPECT_EQ(s.health(), "");
    // An empty cache is not reported right after the start, only once enough time has passed
    // without a name. A single scan that finds one clears the text.
    clock += 21s;
    EXPECT_EQ(s.health(), "DNS cache reads empty: flagging unavailable");
    plat::fake::state().dnsNames = {"example.org"};
    s.scanCache();
    EXPECT_EQ(s.health(), "");
}

TEST_F(Spotter, BackgroundTaskScansAndStops) {
    auto& st = plat::fake::state();
    st.dnsNames = {"example.org"};
    st.dnsAddresses["example.org"] = {"203.0.113.5"};
    // Bypasses make, so this spotter keeps its real clock and its own task.
    sp = newSpotter((dir / "cfg").string(), (dir / "cache").string(), true);
    // Waits about two seconds at the least before giving up. classify is called here while the
    // task may be scanning, so the two must be able to overlap.
    for (int i = 0; i < 200 && sp->classify("203.0.113.5").category.empty(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(sp->classify("203.0.113.5").category, "tracker");
    sp->stop();  // returns at once instead of after the 5-second sleep
}

TEST_F(Spotter, LogTimeIsTheMachinesLocalTime) {
    // 1000 hours are 41 days and 16 hours, which gives 11 February, 16:00 UTC. Five hours back is
    // 11:00, and nine and a half forward is 01:30 on the 12th.
    struct Case {
        int32_t offset;
        const char* stamp;
    } cases[] = {
        {0, "1970-02-11 16:00:00"},
        {-5 * 3600, "1970-02-11 11:00:00"},
        {9 * 3600 + 1800, "1970-02-12 01:30:00"},  // past midnight into the next day
    };
    for (const auto& c : cases) {
        plat::fake::sys().utcOffset = c.offset;
        // Each case needs an empty log, because the first 19 characters are read, and a new
        // spotter, because an old one would skip the repeated pair.
        fs::remove_all(dir / "cache");
        spotter& s = make();  // 1000 hours after 1970-01-01 00:00 UTC
        s.logFirst("tracker", "a.example.org", "browser", "", "203.0.113.5");
        EXPECT_EQ(log().substr(0, 19), c.stamp) << c.offset;
    }
}
