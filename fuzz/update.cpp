// The update feed and the key lists. The first byte picks the reader:
//   even: a manifest, which must encode and parse back to the same signed
//         payload, and which, once signed by a trusted key, verifies or is
//         refused for what it says rather than for its signature;
//   odd:  a key list, whose keys must encode and decode back to themselves.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/update/keys.h"
#include "services/update/manifest.h"
#include "services/update/signing.h"

namespace {

const SigningKey& releaseKey() {
    static const SigningKey k = [] {
        SigningKey s;
        s.Seed.fill(7);
        return s;
    }();
    return k;
}

void manifest(std::string_view bytes) {
    Manifest m;
    if (ParseManifest(bytes, m)) return;
    Manifest back;
    if (ParseManifest(EncodeManifest(m), back) || back.payload() != m.payload()) std::abort();

    static const Trust trust = NewTrust({{"release", releaseKey().Pub()}}, {}, {});
    (void)m.Verify(trust);
    Sign(m, releaseKey());
    const Error err = m.Verify(trust);
    if (err.msg == "update is not signed by a trusted key" || err.msg == "update is signed by a revoked key")
        std::abort();
}

void keyList(std::string_view text) {
    std::vector<Key> keys;
    if (ParseKeys(text, keys)) return;
    std::vector<std::string> encoded;
    for (const Key& k : keys) {
        PubKey back;
        if (DecodePub(EncodePub(k.Pub), back) || back != k.Pub) std::abort();
        encoded.push_back(EncodePub(k.Pub));
    }
    const Trust t = NewTrust(keys, encoded, {});
    if (t.Usable() > int(keys.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) keyList(rest);
    else manifest(rest);
    return 0;
}
