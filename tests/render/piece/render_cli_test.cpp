/*
 * Runs the program's render and gallery commands and checks their exit codes, the JSON they print
 * and the images they write. A fixture gives each test its own folder with a valid config and data
 * file, and its helpers build the command line from names in that folder and parse the output. The
 * tests expect exit code 0 for success, 1 for files or pieces that cannot be used and 2 for wrong
 * arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/files.h"
#include "core/json_read.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

// The third piece is there for the size limit: at scale 10 it would need 30000 × 20000 pixels.
const char* const config = R"({
  "scale": 1.25,
  "pieces": [
    {"id": 1, "source": "cpu", "parts": ["label", "value", "graph"], "style": "hud", "visual": "bars",
     "w": 270, "h": 132},
    {"id": 2, "source": "sys", "parts": ["label", "value", "graph"], "style": "hud", "visual": "pips",
     "w": 230, "h": 184, "size": 1.2},
    {"id": 3, "source": "cpu", "parts": ["graph"], "w": 3000, "h": 2000}
  ]
})";

const char* const data = R"({"now": "2026-03-14T15:09:26.5+01:00", "cpu": [10, 20, 30], "cpu_name": "Ryzen"})";

class RenderCli : public ::testing::Test {
protected:
    void SetUp() override {
        // ctest runs each test as its own process, in parallel: one folder each.
        dir = fs::temp_directory_path() /
              ("pelmar-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached TearDown and may have left files behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write("c.json", config);
        write("d.json", data);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Closing before the check flushes the buffer, so that a failed write shows in the stream's
    // state. ASSERT_TRUE needs a function returning void and leaves only this one, not the test.
    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
        out.close();
        ASSERT_TRUE(out) << name;
    }
    // "render --config ... --data ... --out ..." plus the extra arguments.
    RunResult render(const std::string& extra, const std::string& cfg = "c.json", const std::string& dat = "d.json",
                     bool withStderr = false) const {
        // Paths are quoted in case the temporary folder's name has a space; extra is not, so that
        // it splits into separate arguments.
        return runCli("render --config '" + path(cfg) + "' --data '" + path(dat) + "' --out '" + path("p.png") +
                          "' " + extra,
                      withStderr);
    }
    // Output that does not parse fails the test without ending it, and the caller gets an empty
    // value to go on with.
    Json json(const RunResult& r) const {
        std::optional<Json> j = ParseJson(r.out);
        EXPECT_TRUE(j) << r.out;
        return j ? *j : Json();
    }

    fs::path dir;
};

Json rect(double x, double y, double w, double h) { return Json::array({x, y, w, h}); }

// Layout arithmetic such as 246 − 0.4·246 need not print as the decimal
// one would write.
bool nearRect(const Json& got, const Json& want) {
    // Only got is checked for its shape, before the loop indexes it; want has to come from rect.
    if (!got.is_array() || got.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (!got[i].is_number() || std::abs(got[i].get<double>() - want[i].get<double>()) > 1e-9) return false;
    return true;
}

}  // namespace

// At scale 1 pixels equal units, so the label is 0.6 · 246 = 147.6 wide, as in the layout itself.
TEST_F(RenderCli, PrintsTheRectanglesOfTheRender) {
    RunResult r = render("--piece 1 --scale 1");
    ASSERT_EQ(r.code, 0) << r.out;
    Json j = json(r);
    EXPECT_EQ(j["w"], 270);
    EXPECT_EQ(j["h"], 132);
    EXPECT_PRED2(nearRect, j["parts"]["label"], rect(12, 12, 147.6, 38));
    EXPECT_PRED2(nearRect, j["parts"]["value"], rect(159.6, 12, 98.4, 38));
    EXPECT_EQ(j["parts"]["graph"], rect(12, 58, 246, 62));
    // Outside edit mode there are no grips and the resize handle is all zeros.
    EXPECT_EQ(j["grips"], Json::object());
    EXPECT_EQ(j["size"], rect(0, 0, 0, 0));
    std::string png;
    // ReadFile's result is true on failure. The letters PNG follow one leading byte of the file's
    // signature.
    ASSERT_FALSE(ReadFile(path("p.png"), png));
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

// Part pixels count as whole ones: 270 · 1.25 = 337.5 gives 338. A --scale argument replaces the
// config's scale instead of multiplying it, so 0.5 gives 135.
TEST_F(RenderCli, ScaleFromTheDpiTheGlobalScaleAndTheZoom) {
    struct Case {
        std::string args;
        int w;
    } cases[] = {
        {"--piece 1", 338},              // 270 × 1.25
        {"--piece 1 --dpi 192", 675},    // × 2
        {"--piece 1 --scale 0.5", 135},  // as given
        {"--piece 2", 345},              // 230 × 1.25 × 1.2
    };
    for (const Case& c : cases) {
        RunResult r = render(c.args);
        ASSERT_EQ(r.code, 0) << c.args;
        EXPECT_EQ(json(r)["w"], c.w) << c.args;
    }
}

TEST_F(RenderCli, EditModeGripsAndAbsentParts) {
    RunResult r = render("--piece 1 --scale 2 --edit");
    ASSERT_EQ(r.code, 0);
    Json j = json(r);
    // The handle is 14 units square and ends 2 units short of the corner: (270 − 16) · 2 = 508 and
    // (132 − 16) · 2 = 232.
    EXPECT_EQ(j["size"], rect(508, 232, 28, 28));
    EXPECT_EQ(j["grips"].size(), 3u);
    EXPECT_EQ(j["grips"]["value"][1], 20);  // 2 units above the value at y 12

    // The systems pips carry the numbers: no value rectangle to list.
    r = render("--piece 2 --selected --scale 1");
    ASSERT_EQ(r.code, 0);
    j = json(r);
    EXPECT_FALSE(j["parts"].contains("value"));
    EXPECT_TRUE(j["parts"].contains("graph"));
    EXPECT_FALSE(j["grips"].contains("value"));
    // The x of 230 − 16 = 214 shows that --scale also replaces the piece's own size of 1.2.
    EXPECT_EQ(j["size"], rect(214, 168, 14, 14));  // --selected implies edit mode
}

TEST_F(RenderCli, BadFilesAreErrorsWithExitCodeOne) {
    write("broken.json", "{\"pieces\": [");
    // This one parses, unlike the file above, but has text where the samples belong.
    write("bad_data.json", "{\"cpu\": \"lots\"}");
    struct Case {
        std::string args, cfg, dat, mentions;
    } cases[] = {
        {"--piece 1", "missing.json", "d.json", "missing.json"},
        {"--piece 1", "broken.json", "d.json", "not a JSON document"},
        {"--piece 9", "c.json", "d.json", "no piece with id 9"},
        {"--piece 1", "c.json", "missing.json", "missing.json"},
        {"--piece 1", "c.json", "broken.json", "broken.json: not a JSON document"},
        {"--piece 1", "c.json", "bad_data.json", "\"cpu\""},
        {"--piece 3 --scale 10", "c.json", "d.json", "pixels"},
    };
    for (const Case& c : cases) {
        // The last argument adds standard error to the output, which is searched for the message
        // below.
        RunResult r = render(c.args, c.cfg, c.dat, true);
        EXPECT_EQ(r.code, 1) << c.args << " " << c.cfg << " " << c.dat;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out;
    }
}

TEST_F(RenderCli, BadArgumentsAreUsageErrors) {
    // The files are valid, so only the arguments can be at fault: a piece missing or not a number,
    // both scale options at once, or a scale or dpi not above zero, among others.
    for (std::string args : {"", "--piece x", "--piece 1 --dpi 96 --scale 1", "--piece 1 --scale 0", "--piece 1 --dpi -1",
                             "--piece 1 --frame", "--piece 1 extra", "--piece 1 --zoom 2"}) {
        RunResult r = render(args, "c.json", "d.json", true);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find("usage"), std::string::npos) << args;
    }
    RunResult r = runCli("render --piece 1 --data d.json --out p.png", true);
    EXPECT_EQ(r.code, 2);
}

TEST_F(RenderCli, GalleryWritesOneSheet) {
    // Standard error is captured here as well, so the empty output rules out warnings too.
    RunResult r = runCli("gallery '" + path("g.png") + "' --scale 0.5", true);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::file_size(path("g.png")) > 10000);
    for (std::string args : {"gallery", "gallery a.png b.png", "gallery a.png --scale 0", "gallery a.png --scale x"})
        EXPECT_EQ(runCli(args).code, 2) << args;
}
