// Minimal UTF-8 helpers for text that comes from files and the network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0
// when the bytes there are not one (overlong forms and surrogates included).
size_t Utf8SeqLen(std::string_view s, size_t i);

// The code point of one well-formed sequence.
uint32_t Utf8Decode(std::string_view seq);

// s with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string Utf8Repair(std::string_view s);

// True when s is entirely well-formed UTF-8.
bool Utf8Valid(std::string_view s);
