/*
 * Wraps libsodium behind string views and fixed-size arrays. Functions that need the library set
 * up reach sodiumReady themselves or through the Sha256 constructor, so callers have nothing to
 * initialise. Secret keys are expanded from the seed for the length of one call and wiped before
 * it returns.
 */
#include "services/update/crypto.h"

#include <cstdlib>

#include <sodium.h>

namespace {

// libsodium picks its implementations and seeds its random source here; it
// must run before any other call, once per process.
void sodiumReady() {
    // A function-local static is initialised once even when several threads arrive together; later
    // calls find it done.
    static const bool ready = [] {
        if (sodium_init() < 0) std::abort();  // no usable random source: nothing here can work
        return true;
    }();
    (void)ready;
}

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

Sha256::Sha256() {
    sodiumReady();
    crypto_hash_sha256_init(&state_);
}

void Sha256::update(std::string_view bytes) { crypto_hash_sha256_update(&state_, bytesOf(bytes), bytes.size()); }

// Finalising uses up the state, so an object yields one digest and takes no more data afterwards.
Sha256Digest Sha256::finish() {
    Sha256Digest d;
    crypto_hash_sha256_final(&state_, d.data());
    return d;
}

Sha256Digest Sha256Of(std::string_view bytes) {
    Sha256 h;
    h.update(bytes);
    return h.finish();
}

std::string HexLower(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, because a byte such as 0xAB in a signed char would be negative and index before
    // the table; here it picks digits 10 and 11, "ab".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    sodiumReady();
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytesOf(bytes), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating NUL that the encoded length counts
    return out;
}

bool DecodeBase64(std::string_view text, std::string& out) {
    sodiumReady();
    // Room for the longest result: 44 characters get 36 bytes, enough for the 32 of a key. The
    // real length arrives in len.
    std::string bin(text.size() / 4 * 3 + 3, '\0');
    size_t len = 0;
    // No `ignore` characters and no end pointer: the whole text must be Base64.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), text.data(), text.size(),
                          nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    bin.resize(len);
    // Set only on success, so a failed decode leaves the caller's string alone.
    out = std::move(bin);
    return true;
}

PubKey Ed25519PubOf(const Ed25519Seed& seed) {
    sodiumReady();
    PubKey pub;
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pub.data(), sk, seed.data());
    // A plain memset of a buffer about to go out of scope could be optimised away; this call is
    // not.
    sodium_memzero(sk, sizeof sk);
    return pub;
}

Ed25519Seed Ed25519NewSeed() {
    sodiumReady();
    Ed25519Seed seed;
    randombytes_buf(seed.data(), seed.size());
    return seed;
}

std::string Ed25519Sign(const Ed25519Seed& seed, std::string_view message) {
    sodiumReady();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, seed.data());
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr, bytesOf(message), message.size(), sk);
    sodium_memzero(sk, sizeof sk);
    return sig;
}

bool Ed25519Verify(const PubKey& pub, std::string_view message, std::string_view sig) {
    sodiumReady();
    // The library call takes no signature length and reads 64 bytes, so a shorter text must not
    // reach it.
    if (sig.size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(bytesOf(sig), bytesOf(message), message.size(), pub.data()) == 0;
}
