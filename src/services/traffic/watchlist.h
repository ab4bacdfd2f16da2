// The user's list of watched domains: "<category> <domain>" per line. A
// domain matches itself and every subdomain.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The built-in watchlist text (LF line ends).
extern const std::string_view kDefaultWatchlist;

struct Watchlist {
    std::map<std::string, std::string> rules;  // domain (lower case, no trailing dot) -> category

    size_t Len() const { return rules.size(); }
    // (category, matched domain) for the name or its nearest listed parent;
    // both empty when nothing matches.
    std::pair<std::string, std::string> Match(std::string_view name) const;
};

// Rules of the text; lines past one longer than 64 KiB are not read.
Watchlist ParseWatchlist(std::string_view text);

// The watchlist of the file. When there is no file, the default text is
// written there with CR LF line ends (errors ignored) and its rules returned.
// Nothing when a file is there but cannot be read (locked by an editor, no
// access): it is the user's list, so it is neither replaced nor taken as
// empty, and the caller keeps the list it has and asks again later.
std::optional<Watchlist> LoadWatchlist(const std::string& path);

// The default text as the file holds it: CR LF line ends.
std::string DefaultWatchlistFile();
