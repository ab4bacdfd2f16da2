// UTF-16 text as the system's buffers hold it, to UTF-8. Unpaired
// surrogates become U+FFFD.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string Utf8FromUtf16(std::u16string_view units);

// The zero-terminated little-endian UTF-16 string that starts at `pointer`
// inside `buffer`, as UTF-8. Reading stops at a 0 unit or at the buffer's
// end (a string without its 0 ends there); a pointer outside the buffer
// gives the empty string.
std::string utf16At(std::span<const uint8_t> buffer, const void* pointer);

// The strings of a multi-string (strings separated by single 0 units), in
// order; empty ones, such as the one that closes the list, are left out.
std::vector<std::string> splitMulti(std::u16string_view units);
