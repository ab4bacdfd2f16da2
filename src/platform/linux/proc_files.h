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
