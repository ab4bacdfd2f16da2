// The cryptographic primitives of the update library, all from libsodium:
// SHA-256, padded standard Base64 and Ed25519 (RFC 8032, pure, no context).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <sodium/crypto_hash_sha256.h>

using PubKey = std::array<uint8_t, 32>;
using Ed25519Seed = std::array<uint8_t, 32>;
using Sha256Digest = std::array<uint8_t, 32>;

// A running SHA-256 over data that arrives piece by piece.
class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    Sha256Digest finish();

private:
    crypto_hash_sha256_state state_;
};

Sha256Digest Sha256Of(std::string_view bytes);

// Lower-case hexadecimal digits of `bytes`.
std::string HexLower(std::string_view bytes);

template <size_t N>
std::string HexLower(const std::array<uint8_t, N>& a) {
    return HexLower(std::string_view(reinterpret_cast<const char*>(a.data()), N));
}

std::string EncodeBase64(std::string_view bytes);

// Padded standard Base64, strictly: no white space, no missing or extra
// padding. False for anything else.
bool DecodeBase64(std::string_view text, std::string& out);

// The public key that belongs to a private key's seed.
PubKey Ed25519PubOf(const Ed25519Seed& seed);

// A fresh private key seed from the system's random source.
Ed25519Seed Ed25519NewSeed();

// The 64-byte signature of `message`.
std::string Ed25519Sign(const Ed25519Seed& seed, std::string_view message);

// True when `sig` is a valid signature of `message` by `pub`; any length of
// `sig` other than 64 bytes is simply not valid.
bool Ed25519Verify(const PubKey& pub, std::string_view message, std::string_view sig);
