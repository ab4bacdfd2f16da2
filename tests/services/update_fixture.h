// Keys and manifests for the update tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/update/keys.h"
#include "services/update/manifest.h"
#include "services/update/signing.h"

// The same key on every run, so that a failure reproduces.
inline SigningKey TestKey(uint8_t n) {
    SigningKey k;
    k.Seed.fill(n);
    return k;
}

inline const std::string kTestExe = "MZ\x90 pretend this is a Windows program";

// A manifest that verifies against a trust holding `key`, for the executable
// `exe` at `url`: `edit` runs before signing.
inline Manifest SignedManifest(const SigningKey& key, const std::function<void(Manifest&)>& edit = {},
                               const std::string& exe = kTestExe, const std::string& url = "https://example.test/Pelmar.exe") {
    Manifest m;
    m.App = "pelmar";
    m.Version = "1.3.0";
    m.URL = url;
    m.SHA256 = HexLower(Sha256Of(exe));
    m.Size = int64_t(exe.size());
    m.Notes = "Faster graphs.";
    m.Published = "2025-06-01";
    if (edit) edit(m);
    Sign(m, key);
    return m;
}

inline Trust TrustOf(const SigningKey& key) { return NewTrust({{"release", key.Pub()}}, {}, {}); }
