// IP addresses as 16 bytes (IPv4 in its IPv4-mapped IPv6 form), their
// canonical text, parsing, and which of them are globally routable.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using IPAddr = std::array<uint8_t, 16>;

IPAddr IPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
bool IsIPv4(const IPAddr& ip);

// Dotted IPv4 for IPv4 and IPv4-mapped addresses; otherwise IPv6 text with
// lower-case hex and the longest run of two or more zero groups as "::".
std::string IPText(const IPAddr& ip);

// Dotted IPv4 or IPv6 text (with "::" and a trailing dotted IPv4 allowed);
// nothing for anything else, zones included.
std::optional<IPAddr> ParseIP(std::string_view text);

// False for loopback, private (RFC 1918, fc00::/7), link-local, unspecified,
// multicast and the shared address space 100.64.0.0/10; true otherwise.
bool isPublic(const IPAddr& ip);
