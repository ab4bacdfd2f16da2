/*
 * Runs the command line program and compares its exit code, its printed text and the files it
 * writes with stored results. The config tests share a fixture that hands each one an empty folder
 * and removes it afterwards, while the pieces tests only read test data and need none. Exit code 0
 * stands for success here, 1 for a failed save and 2 for wrong arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

const std::string data = std::string(PELMAR_TESTDATA) + "/config/";

std::string slurp(const std::string& path) {
    std::string s;
    EXPECT_FALSE(ReadFile(path, s)) << path;
    return s;
}

class ConfigCli : public ::testing::Test {
protected:
    void SetUp() override {
        // ctest runs every test as its own process, in parallel: one folder each.
        dir = fs::temp_directory_path() /
              ("pelmar-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(ConfigCli, WritesTheExpectedBytes) {
    struct Case {
        const char* in;  // nullptr: a file that does not exist
        const char* want;
    } cases[] = {
        {nullptr, "first_run.json"},
        {"legacy_hidden.in.json", "legacy_hidden.out.json"},
        {"repair.in.json", "repair.out.json"},
        {"empty_pieces.in.json", "empty_pieces.out.json"},
    };
    for (const Case& c : cases) {
        // SetUp has just emptied the folder and nothing creates missing.json, so the null case
        // runs as a first start. All cases share out.json, so from the second one on the command
        // must also replace an existing file.
        std::string in = c.in ? data + c.in : (dir / "missing.json").string();
        std::string out = (dir / "out.json").string();
        RunResult r = runCli("config '" + in + "' '" + out + "'", true);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(slurp(out), slurp(data + c.want)) << c.want;
    }
}

TEST_F(ConfigCli, SaveErrorIsPrintedWithExitCodeOne) {
    // A folder that already holds the temporary file's name cannot be opened for writing, which
    // forces the save to fail.
    fs::create_directories(dir / "out.json.tmp");
    RunResult r = runCli("config none '" + (dir / "out.json").string() + "'", true);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("out.json.tmp"), std::string::npos) << r.out;
}

TEST(PiecesCli, ListsSizesAtTheRequestedDpi) {
    RunResult r = runCli("pieces '" + data + "pieces.in.json'");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, slurp(data + "pieces.tsv"));
    r = runCli("pieces '" + data + "pieces.in.json' --dpi 144");
    EXPECT_EQ(r.out, slurp(data + "pieces_144.tsv"));
}

TEST(PiecesCli, BadArgumentsAreUsageErrors) {
    // No file called a is set up here, so code 2 also shows that the arguments are judged before
    // the input is read.
    for (const char* args : {"pieces", "pieces a b", "pieces a --dpi", "pieces a --dpi x", "pieces a --dpi 0",
                             "pieces a --zoom 2", "config onlyone", "nosuchcommand"}) {
        RunResult r = runCli(args, true);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find("usage"), std::string::npos) << args;
    }
}

TEST_F(ConfigCli, KeepsAMalformedInputAsideAsTheProgramDoes) {
    const std::string in = (dir / "config.json").string(), out = (dir / "out.json").string();
    const std::string bad = "{\"hue\": 5,}";  // one stray comma of a hand edit
    {
        std::FILE* f = std::fopen(in.c_str(), "wb");
        std::fputs(bad.c_str(), f);
        // Closing flushes the bytes to disk before the other process reads them.
        std::fclose(f);
    }
    RunResult r = runCli("config '" + in + "' '" + out + "'", true);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, in + " is not a valid configuration: kept as " + in + ".bad, using the defaults\n");
    EXPECT_FALSE(fs::exists(in));
    EXPECT_EQ(slurp(in + ".bad"), bad);
    // Matching the first-run file also shows that the hue of 5 before the stray comma is not taken
    // over.
    EXPECT_EQ(slurp(out), slurp(data + "first_run.json"));
}
