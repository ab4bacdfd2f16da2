/*
 * Runs the geo and watchlist commands and compares their tab-separated output, one line per
 * argument in the order given. An address or host without a match still gets its line and does not
 * change the exit code. A database or list that cannot be opened ends with code 1, apart from the
 * code 2 of missing arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/traffic/watchlist.h"
#include "support/run.h"

namespace {

const std::string kMmdb = std::string(PELMAR_MMDB_DIR);

}  // namespace

TEST(GeoCli, OneLinePerAddressAndADashWhenNotLocatable) {
    RunResult r = runCli("geo '" + kMmdb + "/GeoIP2-City-Test.mmdb' 81.2.69.142 10.0.0.1 not-an-address 2.125.160.216");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "81.2.69.142\tLondon, GB\t51.5142\t-0.0931\n"
              "10.0.0.1\t-\n"
              "not-an-address\t-\n"
              "2.125.160.216\tBoxford, GB\t51.75\t-1.25\n");
}

TEST(GeoCli, UnopenableDatabaseIsAnError) {
    RunResult r = runCli("geo /nonexistent.mmdb 1.2.3.4", true);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("/nonexistent.mmdb"), std::string::npos);
    EXPECT_EQ(runCli("geo").code, 2);
}

TEST(WatchlistCli, MatchesAgainstTheDefaultOrAGivenFile) {
    RunResult r = runCli("watchlist www.google-analytics.com example.org BAT.BING.COM.");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "www.google-analytics.com\ttracker\tgoogle-analytics.com\n"
              "example.org\t\t\n"
              "BAT.BING.COM.\ttracker\tbat.bing.com\n");

    std::string file = (std::filesystem::temp_directory_path() / "pelmar-cli-watchlist.txt").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(file) << "Spy example.org\n";
    // An entry covers its subdomains only at a dot: a.example.org matches, notexample.org merely
    // ends in the same letters.
    r = runCli("watchlist --file '" + file + "' a.example.org notexample.org");
    EXPECT_EQ(r.out, "a.example.org\tspy\texample.org\nnotexample.org\t\t\n");
    std::filesystem::remove(file);

    EXPECT_EQ(runCli("watchlist --file /nonexistent/w.txt x").code, 1);
}

TEST(WatchlistCli, DefaultPrintsTheFileBytes) {
    RunResult r = runCli("watchlist --default");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, DefaultWatchlistFile());
}
