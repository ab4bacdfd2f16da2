// Release version numbers: "major.minor.patch", as in "1.2.1".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct Ver {
    int64_t Major = 0, Minor = 0, Patch = 0;
    auto operator<=>(const Ver&) const = default;
};

// The version a text names, or nothing. White space around it and one
// leading "v" are dropped, and everything from the first "-", "+" or space
// on (pre-release and build suffixes) is ignored; then 1 to 3 decimal numbers
// separated by "." must remain, missing ones counting as 0 ("2" is 2.0.0).
// "dev", the empty text and "1.2.3.4" are not versions.
std::optional<Ver> parseVer(std::string_view text);

// Whether version a is newer than version b. A text that is not a version is
// never newer, and anything that is one is newer than it (so a build calling
// itself "dev" takes any offer).
bool Newer(std::string_view a, std::string_view b);
