// Number and name formatting shared by the pieces, the tray tip and the
// settings window. Every number goes through FormatFixed so that both
// targets print the same digits whatever the locale.
#include <cmath>
#include <regex>

#include "core/num.h"
#include "render/piece/series.h"

namespace {

constexpr const char* kNoValue = "\u2013";

// Whole bytes (or bits) per second; once scaled to a larger unit, three
// significant digits.
std::string rateDigits(double x, bool stepped) {
    if (!stepped) return FormatFixed(x, 0);
    if (x < 10) return FormatFixed(x, 2);
    if (x < 100) return FormatFixed(x, 1);
    return FormatFixed(x, 0);
}

void eraseAll(std::string& s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::pair<std::string, std::string> FmtRate(bool bits, double x) {
    // A rate that is not a finite number is as good as none.
    if (!(x >= 0) || !std::isfinite(x)) return {kNoValue, ""};
    static constexpr const char* byteUnits[] = {"B/s", "KB/s", "MB/s", "GB/s"};
    static constexpr const char* bitUnits[] = {"b/s", "Kb/s", "Mb/s", "Gb/s"};
    double step = 1024;
    if (bits) {
        x *= 8;
        step = 1000;
    }
    int u = 0;
    while (x >= 999.5 && u < 3) {
        x /= step;
        ++u;
    }
    return {rateDigits(x, u > 0), bits ? bitUnits[u] : byteUnits[u]};
}

std::string FmtScale(bool bits, double x) {
    auto [num, unit] = FmtRate(bits, x);
    if (num.find('.') != std::string::npos) {
        while (num.back() == '0') num.pop_back();
        if (num.back() == '.') num.pop_back();
    }
    return unit.empty() ? num : num + " " + unit;
}

double niceCeil(bool bits, double x) {
    double a = std::max(bits ? x * 8 : x, 100000.0);
    if (!std::isfinite(a)) return bits ? a / 8 : a;
    double p = std::pow(10.0, std::floor(std::log10(a)));
    // log10 and pow may be off by one ulp on some C runtimes: land p on the
    // power of ten just at or below a.
    if (p > a) p /= 10;
    else if (p * 10 <= a) p *= 10;
    double top = 10 * p;
    for (double f : {1.0, 2.0, 5.0})
        if (f * p >= a) {
            top = f * p;
            break;
        }
    return bits ? top / 8 : top;
}

double maxOf(std::span<const double> values) {
    // NaN and infinities would wreck the scale; they take no part in it.
    double m = 0;
    for (double v : values)
        if (v > m && std::isfinite(v)) m = v;
    return m;
}

std::string FmtBytes(double n) {
    static constexpr const char* units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    constexpr int last = 5;
    int u = 0;
    while (n >= 1000 && u < last) {
        n /= 1024;
        ++u;
    }
    return FormatFixed(n, u > 0 && n < 10 ? 1 : 0) + " " + units[u];
}

std::string FmtUptime(std::chrono::milliseconds d) {
    if (d.count() <= 0) return kNoValue;
    const int64_t secs = d.count() / 1000;
    const int64_t s = secs % 60, m = secs / 60 % 60, h = secs / 3600 % 24, days = secs / 86400;
    auto two = [](int64_t v) { return (v < 10 ? "0" : "") + FormatInt(v); };
    std::string clock = two(h) + ":" + two(m) + ":" + two(s);
    return days > 0 ? FormatInt(days) + "d " + clock : clock;
}

std::string CleanName(std::string_view name) {
    std::string s(name);
    for (std::string_view mark : {"(R)", "(r)", "(TM)", "(tm)", "\u00ae", "\u2122"}) eraseAll(s, mark);

    // A clock-speed suffix: "... CPU @ 3.60GHz".
    if (size_t at = s.find('@'); at != std::string::npos) {
        while (at > 0 && isSpace(s[at - 1])) --at;
        s.erase(at);
    }

    static const std::regex radeonSuffix(R"(\s+(w/|with)\s+radeon.*$)", std::regex::icase);
    static const std::regex coreCount(R"(\s*\d+-core\s*)", std::regex::icase);
    s = std::regex_replace(s, radeonSuffix, "");
    s = std::regex_replace(s, coreCount, " ");

    for (std::string_view word : {" CPU", " Processor", "NVIDIA GeForce ", "NVIDIA ", "AMD Radeon ", "AMD "})
        eraseAll(s, word);

    std::string out;
    for (char c : s) {
        if (isSpace(c)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();

    if (out.size() > 2 && out.starts_with("RX ")) out = "Radeon " + out;
    return out;
}
