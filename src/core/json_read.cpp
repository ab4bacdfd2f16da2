/*
 * Turns outside bytes into a JSON document in three steps: a scan that bounds nesting, a repair of
 * bad UTF-8, then a parse that reports failure by value instead of throwing. The scan runs first
 * so that a deep document is refused before it costs memory or stack. Key comparison is separate
 * and folds only ASCII letters.
 */
#include "core/json_read.h"

#include "core/utf8.h"

namespace {

// Walks the bytes once and reports whether brackets outside strings ever nest
// deeper than the limit, so that "[[[[..." never reaches the parser.
bool nestsTooDeep(std::string_view s) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : s) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[': case '{':
                // The 65th open bracket is refused. Stray closers may take depth below zero; the
                // parser rejects those as malformed.
                if (++depth > kMaxJsonDepth) return true;
                break;
            case ']': case '}': --depth; break;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view bytes) {
    if (nestsTooDeep(bytes)) return std::nullopt;
    // Declared outside the if because bytes may come to point into it and must stay valid through
    // the parse.
    std::string text;
    if (!Utf8Valid(bytes)) {
        text = Utf8Repair(bytes);
        bytes = text;
    }
    Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

bool KeyEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
