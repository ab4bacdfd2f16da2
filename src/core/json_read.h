// Reading JSON documents from outside input (files, the network) with
// nlohmann/json, guarded against input that would exhaust memory or stack.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// Nesting deeper than this is not a document of ours: it is refused before
// any value is built.
inline constexpr int kMaxJsonDepth = 64;

// The parsed document, members in file order; nothing for malformed input.
// Bytes that are not UTF-8 are read as U+FFFD, as a lenient reader would.
std::optional<Json> ParseJson(std::string_view bytes);

// Case-insensitive (ASCII) key equality, the rule for matching file keys to fields.
bool KeyEquals(std::string_view a, std::string_view b);
