/*
 * Tests how Linux sources stand in for registry values: the processor name from cpuinfo text,
 * graphics adapter names from a PCI list, and the autostart value from a desktop entry. The first
 * three tests work on fixed strings. The last one drives plat::regRead, regWriteString and
 * regDelete against a real file, so it points XDG_CONFIG_HOME at a folder of its own before the
 * first of those calls.
 */
#include "platform/linux/registry_sources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"

using namespace plat::lnx;
namespace fs = std::filesystem;

TEST(LinuxRegistry, ProcessorNameFromCpuinfo) {
    // The first "model name" line wins and its trailing spaces are cut.
    EXPECT_EQ(cpuModelName("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7 CPU  \n"
                           "processor\t: 1\nmodel name\t: other\n"),
              "Intel(R) Core(TM) i7 CPU");
    EXPECT_EQ(cpuModelName("processor\t: 0\nBogoMIPS\t: 48.00\n"), "");  // many ARM kernels
}

TEST(LinuxRegistry, AdapterNamesFromThePciList) {
    // Indentation carries the meaning: makers start at the margin, devices are one tab in,
    // subsystems two. The "C 03" line opens a class section, whose indented 73ff must not be taken
    // for a device.
    const char* ids =
        "# comment\n"
        "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
        "\t73ff  Navi 23 [Radeon RX 6600/6600 XT/6600M]\n"
        "\t\t1002 0e0d  a subsystem\n"
        "10de  NVIDIA Corporation\n"
        "\t1c82  GP107 [GeForce GTX 1050 Ti]\n"
        "8086  Intel Corporation\n"
        "\t5917  UHD Graphics 620\n"
        "1af4  Red Hat, Inc.\n"
        "\t1050  Virtio 1.0 GPU\n"
        "C 03  Display controller\n"
        "\t73ff  not a device\n";
    // A name in square brackets is preferred to the chip's own, so "Navi 23 [Radeon ...]" gives
    // the Radeon part; without brackets the whole text is used. A known maker with an unlisted
    // device falls back to "<maker> graphics", an unknown maker to its number in hex.
    struct Case {
        uint16_t vendor, device;
        const char* ids;
        const char* name;
    } cases[] = {
        {0x1002, 0x73ff, ids, "AMD Radeon RX 6600/6600 XT/6600M"},
        {0x10de, 0x1c82, ids, "NVIDIA GeForce GTX 1050 Ti"},
        {0x8086, 0x5917, ids, "Intel UHD Graphics 620"},
        {0x8086, 0x73ff, ids, "Intel graphics"},  // another maker's device number
        {0x1002, 0x73ff, "", "AMD graphics"},     // no list installed
        {0x1af4, 0x1050, ids, "Virtio virtual graphics"},
        {0x1a2b, 0x0001, ids, "PCI 1a2b graphics"},
    };
    for (const Case& c : cases) EXPECT_EQ(adapterName(c.vendor, c.device, c.ids), c.name);
}

TEST(LinuxRegistry, AutostartEntryQuotesTheProgramForExec) {
    const std::string entry = autostartEntry("\"/opt/my apps/pelmar\"");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Pelmar\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/my apps/pelmar\"\n"), std::string::npos);

    // Quote, backtick, dollar and backslash are escaped inside the quotes,
    // then every backslash again; % is doubled.
    const std::string odd = autostartEntry("\"/x/a\"b`c$d\\e%f\"");
    // Unescaping the C++ literal, the quote after a is stored as two backslashes and a quote: the
    // first pass adds one backslash, the second doubles it. The single backslash before e goes to
    // two, then four.
    EXPECT_NE(odd.find("\nExec=\"/x/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e%%f\"\n"), std::string::npos) << odd;

    struct Case {
        const char* path;
    } paths[] = {{"/usr/bin/pelmar"}, {"/opt/my apps/pelmar"}, {"/x/a\"b`c$d\\e%f"}, {"/tab\there"}};
    // Reading back must undo both escaping passes and the doubled %. The last path holds a real
    // tab character, followed by "here".
    for (const Case& c : paths) {
        const std::string value = std::string("\"") + c.path + "\"";
        EXPECT_EQ(autostartValue(autostartEntry(value)), value) << c.path;
    }
    // An unquoted Exec ends at the first space, so the flag is dropped, and the program comes back
    // in quotes like a value written here.
    EXPECT_EQ(autostartValue("[Desktop Entry]\nExec=/usr/bin/pelmar --flag\n"), "\"/usr/bin/pelmar\"");
    // Hidden=true marks the entry as deleted, so it reads as no value even though Exec is present.
    EXPECT_EQ(autostartValue("[Desktop Entry]\nExec=/usr/bin/pelmar\nHidden=true\n"), std::nullopt);
    EXPECT_EQ(autostartValue("[Desktop Entry]\nName=Pelmar\n"), std::nullopt);
    EXPECT_EQ(autostartValue("[Other]\nExec=/usr/bin/pelmar\n"), std::nullopt);
    // A quote that never closes gives no value rather than a partial path.
    EXPECT_EQ(autostartValue("[Desktop Entry]\nExec=\"/unterminated\n"), std::nullopt);
}

TEST(LinuxRegistry, RunValueIsTheAutostartFile) {
    const fs::path dir = fs::temp_directory_path() / ("pelmar-autostart-" + std::to_string(plat::currentProcessId()));
    fs::remove_all(dir);
    // Has to come before the first registry call, or the test would read and change the user's own
    // autostart folder.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", dir.c_str(), 1), 0);
    const auto hkcu = plat::Hive::CurrentUser;
    const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const fs::path file = dir / "autostart" / "pelmar.desktop";

    // With no file yet, a read gives type None and a delete reports false, since there was nothing
    // to remove.
    EXPECT_EQ(plat::regRead(hkcu, run, "Pelmar").type, plat::RegValue::None);
    EXPECT_FALSE(plat::regDelete(hkcu, run, "Pelmar"));

    ASSERT_TRUE(plat::regWriteString(hkcu, run, "Pelmar", "\"/opt/pelmar/pelmar\""));
    EXPECT_TRUE(fs::exists(file));
    // No .tmp file may stay beside the entry after a successful write.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    const plat::RegValue v = plat::regRead(hkcu, run, "Pelmar");
    EXPECT_EQ(v.type, plat::RegValue::String);
    EXPECT_EQ(v.text, "\"/opt/pelmar/pelmar\"");

    // Only that one value is kept there.
    EXPECT_FALSE(plat::regWriteString(hkcu, run, "Other", "\"/bin/true\""));
    EXPECT_FALSE(plat::regWriteString(plat::Hive::LocalMachine, run, "Pelmar", "\"/bin/true\""));
    EXPECT_EQ(plat::regRead(hkcu, "Software\\Other", "Pelmar").type, plat::RegValue::None);

    EXPECT_TRUE(plat::regDelete(hkcu, run, "Pelmar"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(plat::regRead(hkcu, run, "Pelmar").type, plat::RegValue::None);

    // An autostart folder that cannot be made: the write fails, nothing half-done.
    fs::remove_all(dir);
    // The folder had to go first: a stream cannot open a path that is a directory. With a plain
    // file there, no autostart folder can be made below it.
    std::ofstream(dir.string()) << "a file where the folder should be";
    EXPECT_FALSE(plat::regWriteString(hkcu, run, "Pelmar", "\"/opt/pelmar/pelmar\""));
    fs::remove_all(dir);
    // The variable belongs to the whole process, so it must not outlive this test and lead later
    // ones to the removed folder.
    unsetenv("XDG_CONFIG_HOME");
}
