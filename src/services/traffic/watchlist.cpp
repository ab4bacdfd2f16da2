/*
 * Reads the watchlist text into a map from domain to category and looks names up in it. Parsing
 * and matching both lower-case and drop one trailing dot, which is what lets their keys meet.
 * LoadWatchlist feeds the parser from the file or, when there is none, from the built-in text.
 */
#include "services/traffic/watchlist.h"

#include <filesystem>

#include "core/files.h"
#include "services/save_file.h"

namespace {

constexpr size_t kMaxLine = 64 * 1024;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view dropTrailingDot(std::string_view s) {
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return s;
}

}  // namespace

Watchlist ParseWatchlist(std::string_view text) {
    Watchlist wl;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (line.size() > kMaxLine) break;
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);

        // Cuts comments anywhere in the line, so a note may follow a rule.
        line = line.substr(0, line.find('#'));
        std::string_view words[2];
        int n = 0;
        size_t i = 0;
        while (n < 2) {
            while (i < line.size() && isSpace(line[i])) ++i;
            if (i == line.size()) break;
            size_t start = i;
            while (i < line.size() && !isSpace(line[i])) ++i;
            words[n++] = line.substr(start, i - start);
        }
        if (n < 2) continue;
        std::string domain = lower(dropTrailingDot(words[1]));
        if (domain.empty()) continue;
        // A domain listed twice takes the category of its later line.
        wl.rules[domain] = lower(words[0]);
    }
    return wl;
}

// Drops one label at a time from the left, so the nearest listed parent wins: "x.ads.msn.com"
// misses, then "ads.msn.com" hits. Only whole labels are cut, so "bads.msn.com" does not match it.
std::pair<std::string, std::string> Watchlist::Match(std::string_view name) const {
    std::string n = lower(dropTrailingDot(name));
    std::string_view rest = n;
    while (!rest.empty()) {
        auto it = rules.find(std::string(rest));
        if (it != rules.end()) return {it->second, it->first};
        size_t dot = rest.find('.');
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return {};
}

std::string DefaultWatchlistFile() {
    std::string out;
    out.reserve(kDefaultWatchlist.size() + 64);
    for (char c : kDefaultWatchlist) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::optional<Watchlist> LoadWatchlist(const std::string& path) {
    std::string text;
    if (!ReadFile(path, text)) return ParseWatchlist(text);
    std::error_code ec;
    // Only a file known to be absent is replaced by the default.
    if (std::filesystem::status(PathFromUtf8(path), ec).type() != std::filesystem::file_type::not_found)
        return std::nullopt;
    (void)WriteFileAtomic(path, DefaultWatchlistFile());
    return ParseWatchlist(kDefaultWatchlist);
}
