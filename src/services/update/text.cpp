/*
 * Cuts text into views without copying it. The views point into the caller's characters, so that
 * text must outlive them; AsciiLower returns a string of its own.
 */
#include "services/update/text.h"

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

std::string_view TrimSpace(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// "a\nb" gives "a" and "b"; an empty text gives one empty line, not none.
std::vector<std::string_view> SplitLines(std::string_view s) {
    std::vector<std::string_view> lines;
    for (;;) {
        size_t lf = s.find('\n');
        lines.push_back(s.substr(0, lf));
        if (lf == std::string_view::npos) return lines;
        s.remove_prefix(lf + 1);
    }
}

std::vector<std::string_view> SplitWords(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        // White space at the end of the text leaves an empty run here, which is not a word.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}
