// The publisher's side of the update signatures: private keys and signing.
// The program itself only verifies; pelmar-cli and the tests sign.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "services/update/crypto.h"
#include "services/update/manifest.h"

// The private half of a release signing key: its 32-byte Ed25519 seed.
struct SigningKey {
    Ed25519Seed Seed{};

    PubKey Pub() const { return Ed25519PubOf(Seed); }
};

SigningKey NewSigningKey();

// A key file holds the seed in padded standard Base64 on one line.
std::string EncodeSigningKey(const SigningKey& k);

// Error: "bad signing key file" when the text is not such a line.
Error DecodeSigningKey(std::string_view text, SigningKey& out);

// Sets m.KeyID to the key's id, then m.Sig to the signature of m.payload().
void Sign(Manifest& m, const SigningKey& k);
