// Splitting and trimming of the update library's line-based texts. White
// space is ASCII: space, tab, LF, VT, FF and CR (so CRLF files read the same).
#pragma once

#include <string>
#include <string_view>
#include <vector>

bool IsSpace(char c);

// s with A-Z turned into a-z; every other byte as it is.
std::string AsciiLower(std::string s);

std::string_view TrimSpace(std::string_view s);

// The pieces between LF characters (a text ending in LF has an empty last line).
std::vector<std::string_view> SplitLines(std::string_view s);

// The runs of non-white-space characters.
std::vector<std::string_view> SplitWords(std::string_view s);
