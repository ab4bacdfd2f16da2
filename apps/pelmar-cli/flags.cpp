/*
 * Scans the arguments once per lookup and marks what it takes in used_, so positional() finds what
 * is left. Callers therefore ask for their flags first. Unknown flags are recorded by
 * positional(), so ok() reflects them only after that call. The first error is kept and later ones
 * are dropped.
 */
#include "flags.h"

#include <charconv>
#include <cmath>

std::string Flags::text(std::string_view name, std::string fallback) {
    std::vector<std::string> v = all(name);
    return v.empty() ? fallback : v.back();
}

std::vector<std::string> Flags::all(std::string_view name) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args_.size(); ++i) {
        if (used_[i] || args_[i] != name) continue;
        used_[i] = true;
        if (i + 1 >= args_.size()) {
            if (err_.empty()) err_ = "pelmar-cli: " + std::string(name) + " needs a value\n";
            break;
        }
        // The value is taken even if it starts with "--". With "--dpi 96 a.json" both leading
        // arguments are marked, leaving a.json.
        used_[i + 1] = true;
        out.push_back(args_[i + 1]);
        ++i;
    }
    return out;
}

double Flags::number(std::string_view name, double fallback) {
    std::vector<std::string> v = all(name);
    if (v.empty()) return fallback;
    const std::string& s = v.back();
    double d = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole text must be a finite number: "96x" stops at the x, and "inf" parses but is
    // refused.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(d)) {
        if (err_.empty()) err_ = "pelmar-cli: " + std::string(name) + ": not a number: " + s + "\n";
        return fallback;
    }
    return d;
}

bool Flags::has(std::string_view name) {
    bool found = false;
    for (size_t i = 0; i < args_.size(); ++i)
        if (!used_[i] && args_[i] == name) used_[i] = found = true;
    return found;
}

std::vector<std::string> Flags::positional() {
    std::vector<std::string> out;
    for (size_t i = 0; i < args_.size(); ++i) {
        if (used_[i]) continue;
        // A lone "--" or a single-dash argument passes as positional.
        if (args_[i].size() > 2 && args_[i].starts_with("--")) {
            if (err_.empty()) err_ = "pelmar-cli: unknown flag " + args_[i] + "\n";
            continue;
        }
        out.push_back(args_[i]);
    }
    return out;
}
