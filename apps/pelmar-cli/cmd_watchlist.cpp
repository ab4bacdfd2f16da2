/*
 * Prints the category and domain that a watchlist gives for each name, or the built-in watchlist
 * file itself.
 */
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/files.h"
#include "flags.h"
#include "services/traffic/watchlist.h"

int cmdWatchlist(const Args& args) {
    Flags f(args);
    std::string file = f.text("--file");
    bool printDefault = f.has("--default");
    std::vector<std::string> names = f.positional();
    // --default stands alone: combined with names or --file it counts as wrong usage.
    if (!f.ok() || (printDefault && (!names.empty() || !file.empty()))) {
        std::fprintf(stderr, "%susage: pelmar-cli watchlist [--file F] NAME...\n       pelmar-cli watchlist --default\n",
                     f.error().c_str());
        return 2;
    }
    if (printDefault) {
        std::string bytes = DefaultWatchlistFile();
        // Written by length, so the output does not depend on a terminating zero.
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    }
    Watchlist wl = ParseWatchlist(kDefaultWatchlist);
    if (!file.empty()) {
        std::string text;
        if (Error err = ReadFile(file, text)) {
            std::fprintf(stderr, "pelmar-cli: %s\n", err.msg.c_str());
            return 1;
        }
        // A given file replaces the built-in list; the two are not merged.
        wl = ParseWatchlist(text);
    }
    for (const std::string& name : names) {
        auto [category, domain] = wl.Match(name);
        std::printf("%s\t%s\t%s\n", name.c_str(), category.c_str(), domain.c_str());
    }
    return 0;
}
