/*
 * Turns address text into 16 bytes and back, and tells public addresses from the rest. ParseIP
 * hands text with a colon to the IPv6 parser and other text to the IPv4 one; both eat a view from
 * the front and give nothing at the first error. An IPv4 address sits in the last four bytes
 * behind a fixed prefix, and IPText and isPublic test for that prefix first, so dotted and mapped
 * forms of one address are treated alike. The functions share no mutable state.
 */
#include "services/traffic/ip_addr.h"

#include <charconv>

namespace {

constexpr uint8_t v4Prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

std::optional<std::array<uint8_t, 4>> parseV4(std::string_view s) {
    std::array<uint8_t, 4> out{};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (s.empty() || s[0] != '.') return std::nullopt;
            s.remove_prefix(1);
        }
        // Counting stops at four digits, enough to refuse "1234", so the conversion below sees
        // three digits at most and cannot overflow.
        size_t n = 0;
        while (n < s.size() && n < 4 && s[n] >= '0' && s[n] <= '9') ++n;
        if (n == 0 || n > 3 || (n > 1 && s[0] == '0')) return std::nullopt;  // no leading zeros
        unsigned v = 0;
        std::from_chars(s.data(), s.data() + n, v);
        if (v > 255) return std::nullopt;
        out[i] = uint8_t(v);
        s.remove_prefix(n);
    }
    // Text left after the fourth number, as in "1.2.3.4.5", makes the whole address invalid.
    if (!s.empty()) return std::nullopt;
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Groups are first packed from the left, and those after "::" are moved to the end at the close.
// For "fe80::1", gap is 1 and groups is 2, so one group moves from bytes 2-3 to bytes 14-15.
std::optional<IPAddr> parseV6(std::string_view s) {
    IPAddr ip{};
    int groups = 0;     // 16-bit groups written so far
    int gap = -1;       // group index where "::" stands
    if (s.starts_with("::")) {
        gap = 0;
        s.remove_prefix(2);
    }
    while (!s.empty()) {
        // A ninth group would be written past the end of the array.
        if (groups == 8) return std::nullopt;
        // A trailing dotted IPv4 fills the last two groups.
        size_t end = s.find(':');
        std::string_view part = s.substr(0, end);
        if (end == std::string_view::npos && part.find('.') != std::string_view::npos) {
            // The dotted part takes four bytes, so at most six groups may stand before it.
            if (groups > 6) return std::nullopt;
            auto v4 = parseV4(part);
            if (!v4) return std::nullopt;
            for (int k = 0; k < 4; ++k) ip[groups * 2 + k] = (*v4)[k];
            groups += 2;
            s = {};
            break;
        }
        // An empty part comes from a stray colon, as in ":1" or ":::"; more than four digits would
        // not fit 16 bits.
        if (part.empty() || part.size() > 4) return std::nullopt;
        unsigned v = 0;
        for (char c : part) {
            int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            v = v * 16 + unsigned(d);
        }
        ip[groups * 2] = uint8_t(v >> 8);
        ip[groups * 2 + 1] = uint8_t(v);
        ++groups;
        s.remove_prefix(part.size());
        if (s.empty()) break;
        s.remove_prefix(1);  // ':'
        if (!s.empty() && s[0] == ':') {
            if (gap >= 0) return std::nullopt;  // a second "::"
            gap = groups;
            s.remove_prefix(1);
        } else if (s.empty()) {
            return std::nullopt;  // a single trailing ':'
        }
    }
    if (gap < 0) return groups == 8 ? std::optional(ip) : std::nullopt;
    if (groups == 8) return std::nullopt;  // "::" must stand for at least one group
    int moved = groups - gap;
    // Runs from the last byte down because source and target can overlap; going up would overwrite
    // bytes not yet moved. Each source byte is zeroed after its copy, which leaves the gap as
    // zeros.
    for (int k = moved * 2 - 1; k >= 0; --k) {
        ip[16 - moved * 2 + k] = ip[gap * 2 + k];
        ip[gap * 2 + k] = 0;
    }
    return ip;
}

struct V4Net {
    uint8_t a, b, c, d;
    int bits;
};

// IPv4 ranges that are never a remote party on the internet.
constexpr V4Net nonPublicV4[] = {
    {0, 0, 0, 0, 32},     // unspecified
    {127, 0, 0, 0, 8},    // loopback
    {10, 0, 0, 0, 8},     // private
    {172, 16, 0, 0, 12},  // private
    {192, 168, 0, 0, 16}, // private
    {169, 254, 0, 0, 16}, // link-local
    {224, 0, 0, 0, 4},    // multicast
    {100, 64, 0, 0, 10},  // shared address space
};

bool inV4(const IPAddr& ip, const V4Net& n) {
    uint32_t addr = uint32_t(ip[12]) << 24 | uint32_t(ip[13]) << 16 | uint32_t(ip[14]) << 8 | ip[15];
    uint32_t net = uint32_t(n.a) << 24 | uint32_t(n.b) << 16 | uint32_t(n.c) << 8 | n.d;
    uint32_t mask = ~uint32_t(0) << (32 - n.bits);
    return (addr & mask) == net;
}

}  // namespace

IPAddr IPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, a, b, c, d};
}

bool IsIPv4(const IPAddr& ip) {
    for (int i = 0; i < 12; ++i)
        if (ip[i] != v4Prefix[i]) return false;
    return true;
}

std::string IPText(const IPAddr& ip) {
    std::string out;
    if (IsIPv4(ip)) {
        for (int i = 12; i < 16; ++i) {
            if (i > 12) out += '.';
            out += std::to_string(ip[i]);
        }
        return out;
    }
    int bestAt = -1, bestLen = 1;  // only runs of two or more groups are shortened
    for (int i = 0; i < 8;) {
        if (ip[2 * i] || ip[2 * i + 1]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && !ip[2 * j] && !ip[2 * j + 1]) ++j;
        // Strictly longer, so the first of equal runs wins: 1:0:0:2:0:0:3:4 becomes
        // "1::2:0:0:3:4".
        if (j - i > bestLen) bestAt = i, bestLen = j - i;
        i = j;
    }
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        if (i == bestAt) {
            out += "::";
            // The loop's own step then lands on the first group after the run.
            i += bestLen - 1;
            continue;
        }
        if (i > 0 && out.back() != ':') out += ':';
        unsigned v = unsigned(ip[2 * i]) << 8 | ip[2 * i + 1];
        bool lead = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned d = (v >> shift) & 15;
            // Leading zeros are skipped, but the last digit is written even when 0, so a zero
            // group prints as "0".
            if (d == 0 && lead && shift > 0) continue;
            lead = false;
            out += hex[d];
        }
    }
    return out;
}

std::optional<IPAddr> ParseIP(std::string_view text) {
    if (text.find(':') == std::string_view::npos) {
        auto v4 = parseV4(text);
        if (!v4) return std::nullopt;
        return IPv4((*v4)[0], (*v4)[1], (*v4)[2], (*v4)[3]);
    }
    return parseV6(text);
}

bool isPublic(const IPAddr& ip) {
    if (IsIPv4(ip)) {
        for (const V4Net& n : nonPublicV4)
            if (inV4(ip, n)) return false;
        return true;
    }
    bool zeroUpTo15 = true;
    for (int i = 0; i < 15; ++i) zeroUpTo15 = zeroUpTo15 && ip[i] == 0;
    if (zeroUpTo15 && (ip[15] == 0 || ip[15] == 1)) return false;  // unspecified, loopback
    if ((ip[0] & 0xfe) == 0xfc) return false;                        // unique local fc00::/7
    if (ip[0] == 0xfe && (ip[1] & 0xc0) == 0x80) return false;       // link-local fe80::/10
    if (ip[0] == 0xff) return false;                                 // multicast
    return true;
}
