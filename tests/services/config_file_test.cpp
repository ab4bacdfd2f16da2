/*
 * Checks that saving a configuration either replaces the file as a whole or leaves the old one
 * untouched. SaveConfig writes a .tmp file beside the target, flushes it and then renames it over
 * the target; if the target is a link, all this happens at the file behind it. LoadConfigFile
 * copes with a malformed file by keeping it as .bad and returning the defaults with a note, so a
 * later save does not destroy what the user wrote. The tests use real files in a folder of their
 * own, while the fake platform records the flush and the replace and can make either fail.
 */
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
    // The fake platform's state is global, so it is reset before and after each test. The folder
    // is named after the test and cleared in case an aborted run left it behind. It is not created
    // here: tests that write into it first do that themselves.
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
    // An Error converts to true when something failed, so EXPECT_FALSE means that the read
    // succeeded. The same holds for SaveConfig and Encode below.
    std::string read(const fs::path& p) {
        std::string s;
        EXPECT_FALSE(ReadFile(p.string(), s));
        return s;
    }
    fs::path dir;
};

TEST_F(ConfigSave, CreatesFoldersAndLeavesNoTemporaryFile) {
    // Neither the test folder nor a or b exists yet, so the save has to create the whole chain.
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
    // A value unlike the default, so that reading 99 back proves the new content arrived.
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
    // The message has to name the file that could not be written, here the temporary one.
    EXPECT_NE(err.msg.find("config.json.tmp"), std::string::npos) << err.msg;
    EXPECT_EQ(read(path), "{\"hue\": 5}");
}

TEST_F(ConfigSave, FolderThatIsAFileIsAnError) {
    fs::create_directories(dir);
    // A plain file stands where the parent folder would have to be, so the folder cannot be
    // created.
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
        // Clears the failure set by the case before, so that each case has exactly one cause.
        plat::fake::reset();
        fs::create_directories(dir);
        const fs::path path = dir / "config.json";
        std::ofstream(path) << "{\"hue\": 5}";
        // Set only after the old file is in place. An empty replaceError lets the rename through,
        // which leaves the flush as the only failure in the second case.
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
    // The whole list is compared, so order matters: with the rename first, a power cut could leave
    // the new name on a file whose content never reached the disk.
    EXPECT_EQ(plat::fake::calls(),
              (std::vector<std::string>{"flushFile " + path + ".tmp", "replaceFile " + path + ".tmp " + path}));
}

TEST_F(ConfigSave, WritesNothingThroughALinkPlantedAtTheTemporaryName) {
    fs::create_directories(dir);
    const fs::path path = dir / "config.json";
    std::ofstream(dir / "victim") << "precious";
    // Opening the temporary name for writing would follow this link and overwrite victim. The link
    // has to be removed or replaced, not written through.
    fs::create_symlink(dir / "victim", path.string() + ".tmp");
    Config c = ConfigFromBytes("", false);
    c.Hue = 99;
    ASSERT_FALSE(SaveConfig(c, path.string()));
    EXPECT_EQ(read(dir / "victim"), "precious");
    // Renaming the planted link itself over the target would turn config.json into a link to
    // victim.
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(LoadConfig(path.string()).Hue, 99);
    // symlink_status looks at the link itself, so even a link with no target would be noticed
    // here.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path.string() + ".tmp")));
}

TEST_F(ConfigSave, KeepsThePermissionsOfTheFileItReplaces) {
    fs::create_directories(dir);
    const fs::path path = dir / "config.json";
    std::ofstream(path) << "{}";
    // The new content arrives in a new file, which would have the permissions of the temporary one
    // unless they are carried over from the old.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_FALSE(SaveConfig(ConfigFromBytes("", false), path.string()));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
}

// A configuration kept elsewhere and linked in: the link stays, the file
// behind it gets the new content.
TEST_F(ConfigSave, AConfigurationThatIsALinkKeepsItsLink) {
    fs::create_directories(dir / "dotfiles");
    const fs::path real = dir / "dotfiles" / "pelmar.json", path = dir / "config.json";
    std::ofstream(real) << "{\"hue\": 5}";
    // The link target is relative, so it has to be resolved against the folder of the link and not
    // the working directory.
    fs::create_symlink(fs::path("dotfiles") / "pelmar.json", path);
    Config c = LoadConfig(path.string());
    c.Hue = 99;
    ASSERT_FALSE(SaveConfig(c, path.string()));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(LoadConfig(real.string()).Hue, 99);
    EXPECT_FALSE(fs::exists(real.string() + ".tmp"));
}

TEST_F(ConfigSave, AMalformedConfigurationIsKeptAsideBeforeTheDefaultsReplaceIt) {
    fs::create_directories(dir);
    const fs::path path = dir / "config.json";
    const std::string p = path.string();
    struct Case {
        const char* name;
        std::string bytes;
        bool keptAside;
    } cases[] = {
        {"stray comma", "{\"hue\": 5, \"pieces\": [],}", true},
        {"cut short", "{\"hue\": 5, \"pie", true},
        {"empty", "", true},
        {"not an object", "[1, 2]", true},
        {"a value of the wrong type is no reason", "{\"hue\": \"red\", \"pieces\": []}", false},
    };
    for (const Case& c : cases) {
        // A copy left by the case before would hide a missing one, or make the last case fail.
        fs::remove(p + ".bad");
        // Binary mode keeps the bytes exactly as listed, since the copy is compared byte for byte.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // The copy is made while loading. The save that follows overwrites config.json, and the
        // .bad file must still hold the original bytes.
        LoadedConfig loaded = LoadConfigFile(p);
        ASSERT_FALSE(SaveConfig(loaded.Cfg, p)) << c.name;
        EXPECT_EQ(fs::exists(p + ".bad"), c.keptAside) << c.name;
        if (c.keptAside) {
            EXPECT_EQ(read(p + ".bad"), c.bytes) << c.name;
            EXPECT_EQ(loaded.Note, p + " is not a valid configuration: kept as " + p + ".bad, using the defaults");
            EXPECT_EQ(loaded.Cfg.Pieces->size(), 6u) << c.name << ": the defaults";
        } else {
            EXPECT_EQ(loaded.Note, "") << c.name;
        }
    }

    // One copy is kept, the newest.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "older,";
    LoadConfigFile(p);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "newer,";
    LoadConfigFile(p);
    EXPECT_EQ(read(p + ".bad"), "newer,");

    // A missing file is a normal first start: no note and no copy, whereas an existing empty file
    // counts as malformed.
    EXPECT_EQ(LoadConfigFile((dir / "missing.json").string()).Note, "");
    EXPECT_FALSE(fs::exists(dir / "missing.json.bad"));
}

TEST_F(ConfigSave, AMalformedConfigurationBehindALinkIsKeptAsideBehindIt) {
    fs::create_directories(dir / "dotfiles");
    const fs::path real = dir / "dotfiles" / "pelmar.json", path = dir / "config.json";
    std::ofstream(real) << "{\"hue\": 5,}";
    fs::create_symlink(real, path);
    LoadedConfig loaded = LoadConfigFile(path.string());
    // The copy lies beside the real file, in dotfiles, and not beside the link.
    EXPECT_EQ(read(real.string() + ".bad"), "{\"hue\": 5,}");
    ASSERT_FALSE(SaveConfig(loaded.Cfg, path.string()));
    EXPECT_TRUE(fs::is_symlink(path));
    // 27 is the default hue. The 5 of the malformed file is not salvaged, and the defaults were
    // written through the link into the real file.
    EXPECT_EQ(LoadConfig(real.string()).Hue, 27);
}
