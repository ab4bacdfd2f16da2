// Reading the small text files of /proc and /sys, and the few text helpers
// every reader of them shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::lnx {

// The whole content of a file; nullopt when it cannot be opened or read.
// Works for /proc files, which report a size of 0.
std::optional<std::string> readText(const std::string& path);
// A /proc or /sys file read again on every tick: opened once and read
// from its start each time, which makes the kernel write it anew, so the
// name is not looked up again each second. Its text lives in a buffer of
// its own, valid until the next read. A file that cannot be opened is
// tried again on the next read; one that fails to read is closed and
// opened again once.
class KeptFile {
public:
    explicit KeptFile(std::string path) : path_(std::move(path)) {}
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // The whole content now; nullopt when it cannot be opened or read.
    std::optional<std::string_view> read();

private:
    bool readAll();

    std::string path_;
    int fd_ = -1;
    std::string text_;
};

// The first line of a file, without its line end; nullopt as readText.
std::optional<std::string> readLine(const std::string& path);
// The entry names of a folder, without "." and ".."; empty when unreadable.
std::vector<std::string> folderEntries(const std::string& path);
bool exists(const std::string& path);

// The text split into lines (a last line without its end counts).
std::vector<std::string_view> lines(std::string_view text);
// The line split at runs of spaces and tabs.
std::vector<std::string_view> fields(std::string_view line);
// A whole decimal (or, with base 16, hexadecimal) number; nullopt for
// anything else, an empty text or a value past 64 bits.
std::optional<uint64_t> number(std::string_view s, int base = 10);

}  // namespace plat::lnx
