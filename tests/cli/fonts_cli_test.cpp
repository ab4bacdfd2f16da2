/*
 * Runs the fonts command and checks the size of the PNG it writes, straight from the header bytes,
 * and the exit code for wrong arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace {

uint32_t bigEndian32(const std::string& s, size_t at) {
    // The cast keeps a byte such as 0xC8 at 200; a signed char would widen to 0xFFFFFFC8 and spoil
    // the OR.
    auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[at + k])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace

TEST(FontsCli, WritesTheSpecimenSheet) {
    fs::path out = fs::temp_directory_path() / "pelmar-cli-fonts-specimen.png";
    fs::remove(out);
    RunResult r = runCli("fonts '" + out.string() + "'", true);
    ASSERT_EQ(r.code, 0) << r.out;
    std::string png;
    ASSERT_FALSE(ReadFile(out.string(), png));
    fs::remove(out);
    // Width sits at bytes 16 to 19 and height at 20 to 23, so a shorter file must stop the test
    // here.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Twelve face blocks below the title.
    EXPECT_EQ(bigEndian32(png, 16), 1480u);
    EXPECT_EQ(bigEndian32(png, 20), 1856u);
}

TEST(FontsCli, WrongArgumentsAreAUsageError) {
    EXPECT_EQ(runCli("fonts").code, 2);
    EXPECT_EQ(runCli("fonts a.png b.png").code, 2);
}
