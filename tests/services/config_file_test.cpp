#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/config.h"
#include "core/files.h"
#include "platform/fake/fake_platform.h"
#include "services/config_file.h"

namespace fs = std::filesystem;

class ConfigSave : public ::testing::Test {
protected:
    void SetUp() override {
        plat::fake::reset();
        dir = fs::temp_directory_path() /
              ("pelmar-save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        plat::fake::reset();
    }
    std::string read(const fs::path& p) {
        std::string s;
        EXPECT_FALSE(ReadFile(p.string(), s));
        return s;
    }
    fs::path dir;
};

TEST_F(ConfigSave, CreatesFoldersAndLeavesNoTemporaryFile) {
    fs::path path = dir / "a" / "b" / "config.json";
    Config c = ConfigFromBytes("", false);
    ASSERT_FALSE(SaveConfig(c, path.string()));
    std::string want;
    ASSERT_FALSE(c.Encode(want));
    EXPECT_EQ(read(path), want);
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(ConfigSave, ReplacesTheOldFileAndAStaleTemporary) {
    fs::create_directories(dir);
    fs::path path = dir / "config.json";
    std::ofstream(path) << "old";
    std::ofstream(path.string() + ".tmp") << "left over from a failed rename";
    Config c = ConfigFromBytes("", false);
    c.Hue = 99;
    ASSERT_FALSE(SaveConfig(c, path.string()));
    EXPECT_EQ(LoadConfig(path.string()).Hue, 99);
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(ConfigSave, FailedSaveKeepsTheOldFileAndReportsIt) {
    fs::path path = dir / "config.json";
    // A folder where the temporary file must go makes the write fail even
    // for users whose rights ignore permissions.
    fs::create_directories(path.string() + ".tmp");
    std::ofstream(path) << "{\"hue\": 5}";
    Error err = SaveConfig(ConfigFromBytes("", false), path.string());
    EXPECT_TRUE(err);
    EXPECT_NE(err.msg.find("config.json.tmp"), std::string::npos) << err.msg;
    EXPECT_EQ(read(path), "{\"hue\": 5}");
}

TEST_F(ConfigSave, FolderThatIsAFileIsAnError) {
    fs::create_directories(dir);
    std::ofstream(dir / "blocker") << "x";
    Error err = SaveConfig(ConfigFromBytes("", false), (dir / "blocker" / "config.json").string());
    EXPECT_TRUE(err);
}

TEST_F(ConfigSave, MissingFileLoadsDefaults) {
    Config c = LoadConfig((dir / "nowhere" / "config.json").string());
    EXPECT_EQ(c.Pieces->size(), 6u);
}

// The system refusing the rename or the flush: the old file stays whole and
// the temporary file is gone.
TEST_F(ConfigSave, FailedReplaceOrFlushKeepsTheOldFile) {
    struct Case {
        const char* what;
        std::string replaceError;
        bool flushFails;
    } cases[] = {
        {"rename refused", "rename: access denied", false},
        {"flush failed", "", true},
    };
    for (const auto& c : cases) {
        plat::fake::reset();
        fs::create_directories(dir);
        const fs::path path = dir / "config.json";
        std::ofstream(path) << "{\"hue\": 5}";
        plat::fake::sys().replaceError = c.replaceError;
        plat::fake::sys().flushFails = c.flushFails;
        Config cfg = ConfigFromBytes("", false);
        cfg.Hue = 99;
        EXPECT_TRUE(SaveConfig(cfg, path.string())) << c.what;
        EXPECT_EQ(read(path), "{\"hue\": 5}") << c.what;
        EXPECT_FALSE(fs::exists(path.string() + ".tmp")) << c.what;
    }
}

TEST_F(ConfigSave, TemporaryFileIsOnTheDiskBeforeItReplacesTheOldOne) {
    const std::string path = (dir / "config.json").string();
    ASSERT_FALSE(SaveConfig(ConfigFromBytes("", false), path));
    EXPECT_EQ(plat::fake::calls(),
              (std::vector<std::string>{"flushFile " + path + ".tmp", "replaceFile " + path + ".tmp " + path}));
}
