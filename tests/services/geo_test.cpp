/*
 * Tests the location service from two sides. The snapshot tests fill the fake platform's
 * connection table, process images and DNS data, then call snapshot() with times of their own and
 * check how connections are grouped into places. The download tests serve gzipped databases from a
 * local HTTPS server and either call downloadDB() directly or start() the background task and poll
 * snapshot() until its outcome shows. The fake platform's state is shared by the whole process, so
 * the tests that fill it reset it first.
 */
#include "services/traffic/geo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <zlib.h>

#include "core/files.h"
#include "platform/fake/fake_platform.h"
#include "services/https_server.h"
#include "services/traffic/spotter.h"
#include "services/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// PELMAR_MMDB_DIR has to come from the build as a string literal naming the folder of test
// databases.
const std::string kCityDB = std::string(PELMAR_MMDB_DIR) + "/GeoIP2-City-Test.mmdb";

// London, Boxford (both GB) and Linköping (SE) in the city test database.
constexpr const char* kLondon = "81.2.69.142";
constexpr const char* kLondon2 = "81.2.69.160";
constexpr const char* kBoxford = "2.125.160.216";

// Established connections to (address, process id).
std::vector<uint8_t> table4(const std::vector<std::pair<std::string, uint32_t>>& rows) {
    std::vector<plat::fake::tcpRow4> out;
    for (const auto& [text, pid] : rows) {
        // The text must be a valid address, as the parse result is dereferenced without a check.
        IPAddr ip = *ParseIP(text);
        out.push_back({.remote = {ip[12], ip[13], ip[14], ip[15]}, .pid = pid});
    }
    return plat::fake::tcpTable4(out);
}

std::string gzip(std::string_view data) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below can complete the
    // stream without a loop. It has to come after deflateInit2, whose settings it takes into
    // account.
    std::string out(deflateBound(&z, uLong(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes really written; total_out has to be read before deflateEnd
    // releases the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string hostOf(const TestHttpsServer& srv) {
    std::string url = srv.URL("");
    return url.substr(std::strlen("https://"));
}

// The trailing underscore keeps the fixture's name apart from the GeoSnapshot type that its tests
// use. The database is opened straight into the service and no task is started, so each snapshot
// depends only on the fake tables and the time passed in.
class GeoSnapshot_ : public ::testing::Test {
protected:
    void SetUp() override {
        plat::fake::reset();
        Error err;
        svc.db = GeoDB::Open(kCityDB, err);
        ASSERT_TRUE(svc.db) << err.msg;
    }
    geoSvc svc;
    // A made-up starting point; tests add offsets to it instead of sleeping, which keeps the
    // freshness values exact.
    geoSvc::Time t0 = geoSvc::Time{} + 1000h;
};

}  // namespace

TEST(GeoDB, LooksUpCitiesAndRefusesDamagedFiles) {
    Error err;
    auto db = GeoDB::Open(kCityDB, err);
    ASSERT_TRUE(db) << err.msg;
    auto london = db->Lookup(*ParseIP(kLondon));
    ASSERT_TRUE(london);
    EXPECT_EQ(london->Label, "London, GB");
    EXPECT_NEAR(london->Lat, 51.5142, 1e-9);
    EXPECT_NEAR(london->Lon, -0.0931, 1e-9);
    // A private address has no entry, and the lookup answers with an empty result rather than a
    // place with blank fields.
    EXPECT_FALSE(db->Lookup(*ParseIP("10.0.0.1")));

    EXPECT_FALSE(GeoDB::Open("/nonexistent/x.mmdb", err));
    EXPECT_FALSE(err.msg.empty());
    // Damaged databases open or not, but never crash a lookup.
    for (const auto& f : fs::directory_iterator(std::string(PELMAR_MMDB_DIR) + "/bad-data")) {
        Error e;
        auto bad = GeoDB::Open(f.path().string(), e);
        if (!bad) continue;
        // Covers plain IPv4, IPv4 written inside IPv6, and real IPv6, which take different paths
        // through the search tree. The results are dropped on purpose: returning at all is what
        // counts.
        for (const char* a : {"1.1.1.1", "::1.1.1.1", "2001:218::", kLondon}) (void)bad->Lookup(*ParseIP(a));
    }
}

TEST_F(GeoSnapshot_, AggregatesByPlaceWithTheBusiestProcess) {
    // Three of the seven rows are public and all lie in London, two from process 20 and one from
    // process 30.
    plat::fake::state().tcp4 = table4({{kLondon, 20}, {kLondon2, 20}, {kLondon, 30}, {"10.0.0.5", 20},
                                       {"127.0.0.1", 20}, {"100.64.1.1", 20}, {"224.0.0.251", 20}});
    plat::fake::state().images = {{20, "C:\\apps\\browser.exe"}, {30, "C:\\apps\\mailer.exe"}};
    TempDir dir;
    auto spot = newSpotter(dir / "cfg", dir / "cache", false);
    GeoSnapshot s = svc.snapshot(t0, spot.get());
    EXPECT_EQ(s.conns, 3);  // private, loopback, shared and multicast are not counted
    EXPECT_EQ(s.flagged, 0);
    ASSERT_EQ(s.dests.size(), 1u);
    EXPECT_EQ(s.dests[0].Label, "London, GB");
    EXPECT_EQ(s.dests[0].Count, 3);
    // Process 20 leads by two connections to one. Its name is shown without folder and extension,
    // and "+1" counts the other process at this place.
    EXPECT_EQ(s.dests[0].Proc, "browser +1");
    EXPECT_EQ(s.dests[0].Fresh, 1);
}

TEST_F(GeoSnapshot_, EqualTalliesGoToTheFirstNameInByteOrder) {
    // One connection each, so the count can't decide. "a" wins although its process id 30 is the
    // larger one, and "b" becomes the "+1".
    plat::fake::state().tcp4 = table4({{kLondon, 30}, {kLondon, 20}});
    plat::fake::state().images = {{20, "b.exe"}, {30, "a.exe"}};
    TempDir dir;
    auto spot = newSpotter(dir / "cfg", dir / "cache", false);
    EXPECT_EQ(svc.snapshot(t0, spot.get()).dests[0].Proc, "a +1");
}

TEST_F(GeoSnapshot_, FlaggedConnectionsGetTheirOwnPointsEvenUnlocated) {
    plat::fake::state().tcp4 = table4({{kLondon, 20}, {kLondon, 20}, {"203.0.113.9", 20}, {"198.51.100.1", 20}});
    plat::fake::state().images = {{20, "browser.exe"}};
    plat::fake::state().dnsNames = {"px.ads.example", "www.plain.example"};
    plat::fake::state().dnsAddresses["px.ads.example"] = {kLondon, "203.0.113.9"};
    TempDir dir;
    fs::create_directories(dir / "cfg");
    // A watchlist line holds the flag and then the domain. The domain also covers names below it:
    // "px.ads.example" is reported under the host "ads.example".
    WriteAll(dir / "cfg/watchlist.txt", "tracker ads.example\n");
    auto spot = newSpotter(dir / "cfg", dir / "cache", false);
    // Has to run before the snapshot, which can flag an address only once the cached DNS names
    // have been matched against the watchlist.
    spot->scanCache();

    GeoSnapshot s = svc.snapshot(t0, spot.get());
    EXPECT_EQ(s.conns, 4);  // the unlocated, unflagged one is counted but not drawn
    // Two connections to London and one to 203.0.113.9.
    EXPECT_EQ(s.flagged, 3);
    ASSERT_EQ(s.dests.size(), 2u);
    EXPECT_EQ(s.dests[0].Label, "London, GB");
    EXPECT_EQ(s.dests[0].Flag, "tracker");
    EXPECT_EQ(s.dests[0].Host, "ads.example");
    EXPECT_EQ(s.dests[0].Count, 2);
    EXPECT_EQ(s.dests[1].Label, "");  // unlocated flagged: zero place, own key
    EXPECT_EQ(s.dests[1].Lat, 0);
    EXPECT_EQ(s.dests[1].Count, 1);
    // The key joins the flagged host and the place, so flagged traffic to a place has a freshness
    // of its own, and flagged traffic without a place still has a key.
    EXPECT_TRUE(svc.seen.count("flag:ads.example|loc:"));

    std::string log = ReadAll(dir / "cache/flagged.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);  // one name and process pair
    EXPECT_NE(log.find("London, GB"), std::string::npos);
}

TEST_F(GeoSnapshot_, FreshnessFadesAndRestartsAfterThirtySecondsAway) {
    plat::fake::state().tcp4 = table4({{kLondon, 1}});
    // Freshness falls in a straight line from 1 to 0 over four seconds and then stays at 0: after
    // 1000 ms it is 1 - 1/4 = 0.75. Quarters are exact in binary, so comparing doubles for
    // equality works here.
    struct Step {
        std::chrono::milliseconds at;
        double fresh;
    } steps[] = {{0ms, 1}, {1000ms, 0.75}, {2000ms, 0.5}, {4000ms, 0}, {9000ms, 0}};
    for (const Step& st : steps) EXPECT_EQ(svc.snapshot(t0 + st.at, nullptr).dests.at(0).Fresh, st.fresh);

    plat::fake::state().tcp4.clear();
    // Eleven seconds after the last sighting. A snapshot without the connection doesn't count as a
    // sighting, so the thirty seconds still run from 9 s.
    svc.snapshot(t0 + 20s, nullptr);
    svc.snapshot(t0 + 39s + 1ms, nullptr);  // 30 s after the last sighting at 9 s
    plat::fake::state().tcp4 = table4({{kLondon, 1}});
    // The place was away for more than thirty seconds, so it counts as new and starts at 1 again
    // instead of staying faded.
    EXPECT_EQ(svc.snapshot(t0 + 40s, nullptr).dests.at(0).Fresh, 1);
}

TEST(GeoStatus, NotLoadedUntilTheTaskSaysOtherwise) {
    plat::fake::reset();
    geoSvc svc;
    plat::fake::state().tcp4 = table4({{kLondon, 1}});
    GeoSnapshot s = svc.snapshot(geoSvc::Time{}, nullptr);
    EXPECT_EQ(s.status, "location database not loaded");
    // Connections are counted even without a database; only the places are missing.
    EXPECT_EQ(s.conns, 1);
    EXPECT_TRUE(s.dests.empty());
    // A miss caused by the absent database must not be remembered, or these addresses would stay
    // without a place after it opens.
    EXPECT_TRUE(svc.cache.empty());  // retried once a database is open
    svc.setStatus(std::string(kGeoUnavailable));
    EXPECT_EQ(svc.snapshot(geoSvc::Time{}, nullptr).status, "location database unavailable");
}

// One server plays both remote hosts: databases live under "/free/" and the caller's own address
// is answered at "/". The clock is fixed at ten minutes past midnight UTC on 1 March, so downloads
// ask for 2027-03 first and 2027-02 next. The service is declared after the server and the folder
// and is therefore destroyed before them.
class GeoDownload : public ::testing::Test {
protected:
    void SetUp() override {
        svc.http = TestClient();
        svc.dbHost = hostOf(srv);
        svc.echoHost = hostOf(srv);
        svc.dir = dir / "cache";
        fs::create_directories(svc.dir);
        // 2027-03-01, early on the first of a month.
        svc.now = [] { return geoSvc::Time{} + std::chrono::seconds(1803859200 + 600); };
        city = ReadAll(kCityDB);
    }
    TestHttpsServer srv;
    TempDir dir;
    geoSvc svc;
    std::string city;
};

TEST_F(GeoDownload, FallsBackToLastMonthWhenThisOneIsMissing) {
    // March isn't served and answers 404, which sends the download on to February.
    srv.Serve("/free/dbip-city-lite-2027-02.mmdb.gz", TestReply::Ok(gzip(city)));
    std::string path = svc.dbPath();
    ASSERT_FALSE(svc.downloadDB(path)) << "";
    // What lands on disk is the inflated database, not the gzip body.
    EXPECT_EQ(ReadAll(path), city);
    EXPECT_FALSE(fs::exists(path + ".part"));
    auto reqs = srv.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].Path, "/free/dbip-city-lite-2027-03.mmdb.gz");
}

TEST_F(GeoDownload, FailuresKeepTheOldFileAndLeaveNoPart) {
    std::string path = svc.dbPath();
    WriteAll(path, "old database");
    std::string gz = gzip(city);
    // March is missing in each case, so the error comes from the second attempt and names
    // February.
    struct Case {
        const char* name;
        TestReply reply;
        const char* wantErr;  // a part of the error
    } cases[] = {
        {"not found", TestReply{404, "Not Found", {}, "nope"}, "/free/dbip-city-lite-2027-02.mmdb.gz: 404 Not Found"},
        {"not gzip", TestReply::Ok("<html>hello</html>"), "gzip"},
        {"gzip cut short", TestReply::Ok(gz.substr(0, gz.size() / 2)), "gzip"},
        {"body cut short", [&] {
             TestReply r = TestReply::Ok(gz.substr(0, gz.size() / 2));
             // Announces the full length but sends half, so the transfer itself breaks. In the
             // case before, the transfer is complete and only the gzip stream inside it ends
             // early.
             r.ContentLength = gz.size();
             return r;
         }(), ""},
    };
    for (const Case& c : cases) {
        srv.Serve("/free/dbip-city-lite-2027-02.mmdb.gz", c.reply);
        Error err = svc.downloadDB(path);
        EXPECT_TRUE(err) << c.name;
        EXPECT_NE(err.msg.find(c.wantErr), std::string::npos) << c.name << ": " << err.msg;
        EXPECT_EQ(ReadAll(path), "old database") << c.name;
        EXPECT_FALSE(fs::exists(path + ".part")) << c.name;
    }
}

TEST_F(GeoDownload, OnlyADatabaseWithinItsBoundsReplacesTheOldOne) {
    std::string path = svc.dbPath();
    WriteAll(path, "old database");
    // Each body breaks one rule. The 3 MiB of zeros shrink to a few kilobytes, well under the 1
    // MiB allowed for the download, and pass only the inflated bound of 2 << 20 = 2097152 bytes.
    // The real database has ample room to inflate, but its gzip exceeds 1000 bytes.
    struct Case {
        const char* name;
        std::string body;
        uint64_t maxGzip, maxDb;
        const char* wantErr;  // a part of the error
    } cases[] = {
        {"gzip of plain text", gzip("just some text, no database\n"), 1 << 20, 1 << 20, "not a location database"},
        {"inflates past the bound", gzip(std::string(3 << 20, '\0')), 1 << 20, 2 << 20,
         "the database inflates past 2097152 bytes"},
        {"compressed body past the bound", gzip(city), 1000, 1ull << 30, "the download passes 1000 bytes"},
    };
    for (const Case& c : cases) {
        svc.maxGzipBytes = c.maxGzip;
        svc.maxDbBytes = c.maxDb;
        // Both months serve the same body; otherwise a 404 for the second month could replace the
        // error under test.
        for (const char* month : {"2027-03", "2027-02"})
            srv.Serve(std::string("/free/dbip-city-lite-") + month + ".mmdb.gz", TestReply::Ok(c.body));
        Error err = svc.downloadDB(path);
        EXPECT_NE(err.msg.find(c.wantErr), std::string::npos) << c.name << ": " << err.msg;
        EXPECT_EQ(ReadAll(path), "old database") << c.name;
        EXPECT_FALSE(fs::exists(path + ".part")) << c.name;
    }
}

TEST_F(GeoDownload, WritesNothingThroughALinkPlantedAtThePartName) {
    std::string path = svc.dbPath();
    WriteAll(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", path + ".part");
    srv.Serve("/free/dbip-city-lite-2027-03.mmdb.gz", TestReply::Ok(gzip(city)));
    // A leftover at the temporary name is no reason to fail: the download has to succeed and still
    // leave the linked file alone.
    ASSERT_FALSE(svc.downloadDB(path));
    EXPECT_EQ(ReadAll(dir / "victim"), "precious");
    EXPECT_EQ(ReadAll(path), city);
}

TEST_F(GeoDownload, AnUnreadableDatabaseIsStaleHoweverYoung) {
    // The file was written just now, so its age gives no reason for a download; only the failure
    // to open it does.
    WriteAll(svc.dbPath(), "this is not a database");
    srv.Serve("/free/dbip-city-lite-2027-03.mmdb.gz", TestReply::Ok(gzip(city)));
    srv.Serve("/", TestReply::Ok(kBoxford, "text/plain"));
    svc.start();
    // Waits up to 500 * 10 ms = 5 s. Home is the sign to wait for because finding it needs the
    // opened database as well as the echoed address. The snapshots run while the task is still
    // working.
    for (int i = 0; i < 500 && !svc.snapshot(geoSvc::Time{}, nullptr).home; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(svc.snapshot(geoSvc::Time{}, nullptr).status, "");
    svc.stop();
    EXPECT_EQ(ReadAll(svc.dbPath()), city);
}

TEST_F(GeoDownload, StartupTaskOpensTheDatabaseAndFindsHome) {
    srv.Serve("/free/dbip-city-lite-2027-03.mmdb.gz", TestReply::Ok(gzip(city)));
    // Spaces and the line break around the address must be trimmed before it is parsed.
    srv.Serve("/", TestReply::Ok(std::string("  ") + kBoxford + "\n", "text/plain"));
    svc.start();
    for (int i = 0; i < 500 && !svc.snapshot(geoSvc::Time{}, nullptr).home; ++i) std::this_thread::sleep_for(10ms);
    GeoSnapshot s = svc.snapshot(geoSvc::Time{}, nullptr);
    ASSERT_TRUE(s.home);
    EXPECT_EQ(s.home->Label, "Boxford, GB");
    EXPECT_EQ(s.status, "");
    svc.stop();
}

TEST_F(GeoDownload, FreshDatabaseIsNotDownloadedAgainButAStaleOneIs) {
    std::string path = svc.dbPath();
    WriteAll(path, city);
    // This reply holds no address, so home stays unknown. That status marks the end of the task's
    // work, and the loop below waits for it.
    srv.Serve("/", TestReply::Ok("<html>not an address</html>", "text/html"));
    svc.start();
    for (int i = 0; i < 500 && svc.snapshot(geoSvc::Time{}, nullptr).status != kGeoHomeUnknown; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(svc.snapshot(geoSvc::Time{}, nullptr).status, "home location unknown");
    svc.stop();
    // The file is new, so the only requests are those for the own address.
    for (const auto& r : srv.Requests()) EXPECT_EQ(r.Path, "/");

    geoSvc stale;
    stale.http = TestClient();
    stale.dbHost = hostOf(srv);
    stale.echoHost = hostOf(srv);
    stale.dir = svc.dir;
    stale.now = svc.now;
    // Sets the file's age to 36 days by the real file clock, not by the fixed svc.now.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 36));
    stale.start();  // the download fails (404 both months): the old file stays in use
    for (int i = 0; i < 500 && stale.snapshot(geoSvc::Time{}, nullptr).status != kGeoHomeUnknown; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(stale.snapshot(geoSvc::Time{}, nullptr).status, "home location unknown");
    stale.stop();
    int downloads = 0;
    // The server's list covers both services. The first one made no database request, so the two
    // counted here are the second one's tries for March and February.
    for (const auto& r : srv.Requests()) downloads += r.Path.starts_with("/free/");
    EXPECT_EQ(downloads, 2);
}

TEST_F(GeoDownload, MissingDatabaseThatCannotBeFetchedIsUnavailable) {
    // No file exists and nothing is served, so both months fail and there is no old database to
    // fall back on.
    svc.start();
    for (int i = 0; i < 500 && svc.snapshot(geoSvc::Time{}, nullptr).status != kGeoUnavailable; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(svc.snapshot(geoSvc::Time{}, nullptr).status, "location database unavailable");
}

TEST_F(GeoDownload, UnreadableDatabase) {
    // Unlike the test before, a file exists but can't be opened or replaced, and the status tells
    // the two apart.
    WriteAll(svc.dbPath(), "this is not a database");
    svc.start();
    for (int i = 0; i < 500 && svc.snapshot(geoSvc::Time{}, nullptr).status != kGeoUnreadable; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(svc.snapshot(geoSvc::Time{}, nullptr).status, "location database unreadable");
}

TEST_F(GeoDownload, HomeLookupReadsAtMostSixtyFourBytes) {
    Error err;
    // lookupHome() is called without start(), so the test has to open the database itself.
    svc.db = GeoDB::Open(kCityDB, err);
    // The address takes 11 characters, so the first 64 bytes hold it whole, followed by 53 of the
    // 10 MiB of spaces.
    srv.Serve("/", TestReply::Ok(std::string(kLondon) + std::string(10 << 20, ' '), "text/plain"));
    EXPECT_TRUE(svc.lookupHome());  // the address and spaces: the rest is never read
    // Seventy spaces push the address past the 64th byte, so the lookup sees only blanks.
    srv.Serve("/", TestReply::Ok(std::string(70, ' ') + kLondon, "text/plain"));
    EXPECT_FALSE(svc.lookupHome());
}
