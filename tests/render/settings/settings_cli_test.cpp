// pelmar-cli settings and icon: the image files and the printed hit list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a directory named after it, holding a config with a single piece of id 4, so
// tests do not see each other's files.
class SettingsCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pelmar-settings-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left, or an old image could
        // satisfy a later check.
        fs::remove_all(dir);
        fs::create_directories(dir);
        config = (dir / "config.json").string();
        // The stream is a temporary that closes at the end of this statement, so the whole config
        // is on disk before the program reads it.
        std::ofstream(config, std::ios::binary) << R"({"pieces": [{"id": 4, "source": "cpu", "parts": ["graph"]}]})";
        ASSERT_TRUE(fs::exists(config));
    }
    void TearDown() override { fs::remove_all(dir); }

    // The single quotes keep a path with spaces together as one argument.
    std::string path(const char* name) const { return "'" + (dir / name).string() + "'"; }

    fs::path dir;
    std::string config;
};

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& file) {
    std::string bytes;
    // ReadFile returns something true on failure. 24 bytes cover the signature, the first chunk's
    // length and type, and the two sizes; a shorter or unreadable file yields {0, 0}, which no
    // expected size matches.
    if (ReadFile(file.string(), bytes) || bytes.size() < 24) return {0, 0};
    // Reads a big-endian number. The casts matter because a plain char may be signed, and a byte
    // of 0x80 or more would then set all the higher bits.
    auto be32 = [&](size_t at) {
        return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                   uint8_t(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

// A newline at the very end adds no empty last entry, so the size equals the number of printed
// hits.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

TEST_F(SettingsCli, WritesTheImageAndPrintsHitsInDrawingOrder) {
    // --sel 4 names the piece in the config, which is what brings its sliders onto the page.
    RunResult r = runCli("settings --config '" + config + "' --tab 1 --sel 4 --scale 1.5 --out " + path("w.png"), true);
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<std::string> hits = lines(r.out);
    ASSERT_GT(hits.size(), 10u);
    EXPECT_EQ(hits[0], R"({"id":"drag","x0":0,"y0":0,"x1":588,"y1":75,"t0":0,"t1":0})");
    EXPECT_EQ(hits[1], R"({"id":"close","x0":594,"y0":18,"x1":642,"y1":66,"t0":0,"t1":0})");
    EXPECT_TRUE(hits.back().starts_with(R"({"id":"done","x0":)")) << hits.back();
    bool slider = false;
    for (const std::string& h : hits)
        if (h.starts_with(R"({"id":"s:psize")")) {
            slider = true;
            // The slider's track runs from 30 to 630, leaving 30 on either side of an image 660
            // wide.
            EXPECT_NE(h.find(R"("t0":30,"t1":630})"), std::string::npos) << h;
        }
    EXPECT_TRUE(slider) << r.out;
    EXPECT_EQ(pngSize(dir / "w.png").first, 660);
}

TEST_F(SettingsCli, StateFlagsReachThePage) {
    RunResult r = runCli("settings --config '" + config +
                             "' --tab 4 --upd-state available --upd-msg 'New \"1.3\"' --version 1.2.1 --out " +
                             path("u.png"),
                         true);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(R"({"id":"updinstall")"), std::string::npos) << r.out;
    // No selection: the WIDGET page has nothing but its frame.
    r = runCli("settings --config '" + config + "' --tab 1 --sel 99 --out " + path("n.png"), true);
    ASSERT_EQ(r.code, 0) << r.out;
    // No piece has id 99, so ten hits remain, where the same tab with piece 4 selected prints more
    // than ten.
    EXPECT_EQ(lines(r.out).size(), 7u + 3u);
}

TEST_F(SettingsCli, RejectsBadArguments) {
    const std::string cases[] = {
        "settings --config '" + config + "'",                                // no --out
        "settings --out " + path("x.png"),                                   // no --config
        "settings --config '" + config + "' --scale 0 --out " + path("x.png"),
        "settings --config '" + config + "' --scale 50 --out " + path("x.png"),
        "settings --config '" + config + "' --tab 1.5 --out " + path("x.png"),
        "settings --config '" + config + "' --bogus --out " + path("x.png"),
        "icon --config '" + config + "' --out " + path("x.png"),            // no --px
        "icon --config '" + config + "' --px 0 --out " + path("x.png"),
        "icon --config '" + config + "' --px 2.5 --out " + path("x.png"),
        "icon --ico " + path("x.png") + " --out " + path("x.png") + " --px 16",  // both forms at once
        "icon --ico " + path("x.png") + " --px 16",
        "icon",
    };
    for (const std::string& c : cases) {
        RunResult r = runCli(c, true);
        // The config itself is valid, so each failure comes from the arguments: exit code 2 with
        // the usage text.
        EXPECT_EQ(r.code, 2) << c;
        EXPECT_NE(r.out.find("usage"), std::string::npos) << c << "\n" << r.out;
    }
    // Every case that names an output uses x.png, so one check after the loop shows that none of
    // them wrote it.
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

TEST_F(SettingsCli, ProgramIconFileHoldsEverySize) {
    RunResult r = runCli("icon --ico " + path("p.ico"), true);
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(dir / "p.ico", std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(b.size(), 6u);
    // The count is a little-endian 16-bit number at offset 4; the shift binds tighter than the |,
    // so no brackets are needed.
    const int count = b[4] | b[5] << 8;
    ASSERT_EQ(count, 8);
    std::vector<int> sides;
    // Directory entries are 16 bytes each from offset 6 and begin with the width. One byte cannot
    // hold 256, so the format writes it as 0.
    for (int i = 0; i < count; ++i) sides.push_back(b[6 + 16 * i] == 0 ? 256 : b[6 + 16 * i]);
    EXPECT_EQ(sides, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

TEST_F(SettingsCli, IconAtTheAskedSize) {
    for (int px : {16, 24, 64}) {
        const std::string name = "i" + std::to_string(px) + ".png";
        RunResult r = runCli("icon --config '" + config + "' --px " + std::to_string(px) + " --out " + path(name.c_str()),
                             true);
        ASSERT_EQ(r.code, 0) << r.out;
        // Unlike settings, icon prints no hit list.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(pngSize(dir / name), std::make_pair(px, px));
    }
}
