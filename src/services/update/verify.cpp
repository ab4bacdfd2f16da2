#include <algorithm>

#include "services/update/crypto.h"
#include "services/update/keys.h"
#include "services/update/manifest.h"
#include "services/update/version.h"

Error Manifest::Verify(const Trust& trust) const {
    if (App != "pelmar") return {"update feed is for a different app"};
    if (!parseVer(Version)) return {"update has an invalid version number"};
    if (SHA256.size() != 64 || Size <= 0 || !URL.starts_with("https://")) return {"update manifest is incomplete"};
    // Fields that would let the signed form be split differently make one
    // signature fit several manifests.
    if (std::string why = MalformedField(*this); !why.empty()) return {"update manifest is malformed: " + why};
    if (trust.Usable() == 0) return {"update is not signed by a trusted key"};
    // A revoked key is named as such even when its signature is good, so
    // that a publisher sees why a release signed with an old key is refused.
    if (trust.Revoked.count(KeyID)) return {"update is signed by a revoked key"};
    auto key = trust.Keys.find(KeyID);
    std::string sig;
    if (key == trust.Keys.end() || !DecodeBase64(Sig, sig) || !Ed25519Verify(key->second, payload(), sig)) {
        return {"update is not signed by a trusted key"};
    }
    // A manifest that revokes its own key would lock every client out of the
    // next release; it is taken as a mistake (or a stolen key) and refused.
    if (std::find(Revoke.begin(), Revoke.end(), KeyID) != Revoke.end()) {
        return {"update tries to revoke its own signing key"};
    }
    return {};
}
