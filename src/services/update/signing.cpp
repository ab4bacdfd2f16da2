/*
 * Creates, stores and reads back private key seeds, and signs manifests with them. An encoded seed
 * decodes to the same bytes, since the line feed added at its end is trimmed again.
 */
#include "services/update/signing.h"

#include <algorithm>

#include "services/update/keys.h"
#include "services/update/text.h"

SigningKey NewSigningKey() { return {Ed25519NewSeed()}; }

std::string EncodeSigningKey(const SigningKey& k) {
    return EncodeBase64(std::string_view(reinterpret_cast<const char*>(k.Seed.data()), k.Seed.size())) + "\n";
}

Error DecodeSigningKey(std::string_view text, SigningKey& out) {
    std::string bytes;
    if (!DecodeBase64(TrimSpace(text), bytes) || bytes.size() != out.Seed.size()) return {"bad signing key file"};
    std::copy(bytes.begin(), bytes.end(), out.Seed.begin());
    return {};
}

void Sign(Manifest& m, const SigningKey& k) {
    // Must come first: payload() includes the id, so setting it later would break the signature.
    m.KeyID = KeyID(k.Pub());
    m.Sig = EncodeBase64(Ed25519Sign(k.Seed, m.payload()));
}
