/*
 * Turns release names into comparable triples: the text is trimmed, cut at its suffix and split at
 * dots, and two results are then ordered field by field.
 */
#include "services/update/version.h"

#include <charconv>

#include "services/update/text.h"

namespace {

// The whole piece must be consumed, so "1x" fails, as does a number too large for 64 bits.
bool parseNumber(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

}  // namespace

std::optional<Ver> parseVer(std::string_view text) {
    text = TrimSpace(text);
    if (text.starts_with('v')) text.remove_prefix(1);
    text = text.substr(0, text.find_first_of("-+ "));
    int64_t parts[3] = {0, 0, 0};
    int n = 0;
    for (;;) {
        size_t dot = text.find('.');
        // The count is tested first, so a fourth number never reaches parts[3].
        if (n == 3 || !parseNumber(text.substr(0, dot), parts[n])) return std::nullopt;
        ++n;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return Ver{parts[0], parts[1], parts[2]};
}

bool Newer(std::string_view a, std::string_view b) {
    std::optional<Ver> va = parseVer(a);
    if (!va) return false;
    std::optional<Ver> vb = parseVer(b);
    if (!vb) return true;
    return *va > *vb;
}
