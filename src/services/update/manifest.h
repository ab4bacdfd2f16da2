// The update feed's document, latest.json: what a release offers, and the
// signature that vouches for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

struct Trust;

struct Manifest {
    std::string App;       // "app": the program the feed is for, "pelmar"
    std::string Version;   // "version": of the offered build, "1.2.1"
    std::string URL;       // "url": where the executable is, https:// only
    std::string SHA256;    // "sha256": of the executable, 64 hex digits, either case
    int64_t Size = 0;      // "size": of the executable in bytes
    std::string Notes;     // "notes": release notes shown to the user
    std::string Published; // "published": free text, signed but not interpreted
    std::vector<std::string> AddKeys;  // "add_keys": encoded public keys to trust from now on
    std::vector<std::string> Revoke;   // "revoke_keys": key ids to distrust from now on
    std::string KeyID;     // "key": id of the signing key
    std::string Sig;       // "sig": Ed25519 signature of payload(), standard Base64

    // The signed form: eleven LF-separated lines (no LF after the last) of
    // "pelmar-update-v1", App, Version, URL, SHA256 in lower case, Size in
    // decimal, Notes, Published, AddKeys and Revoke (each sorted by bytes and
    // joined by ","), KeyID. Texts go in as they are: no trimming, no escaping.
    // The form can be split back into its fields only because of what
    // MalformedField refuses.
    std::string payload() const;

    // None when the manifest is for this program, complete, and signed by a
    // trusted key that is neither revoked nor revoked by the manifest itself.
    // The checks run in this order, the first failure giving its error:
    //   "update feed is for a different app"
    //   "update has an invalid version number"
    //   "update manifest is incomplete"
    //   "update manifest is malformed: " + MalformedField's reason
    //   "update is not signed by a trusted key" (the trust has no usable key)
    //   "update is signed by a revoked key"
    //   "update is not signed by a trusted key" (unknown key or bad signature)
    //   "update tries to revoke its own signing key"
    Error Verify(const Trust& trust) const;
};

// Why the signed form of `m` could be read as that of another manifest, or
// the empty text when it cannot. Only the notes may hold line feeds (every
// other field is a line of its own); a list item may hold neither a comma nor
// a line feed and may not be empty (the items are joined by commas); every
// key id, the signing key's and the revoked ones, is exactly 12 lower-case
// hexadecimal digits, the form KeyID gives, so that comparing ids is
// comparing texts. A missing signing key id is not malformed: such a
// manifest is simply not signed by a trusted key.
std::string MalformedField(const Manifest& m);

// The manifest in a JSON document. Keys match without regard to case, keys
// of no field are ignored, and null counts as absent. Anything else that is
// not a JSON object with fields of the right types, or a manifest that
// MalformedField refuses, is "update feed unreadable: " followed by what is
// wrong.
Error ParseManifest(std::string_view bytes, Manifest& out);

// The JSON document of a manifest, keys in the order above; the key lists
// are left out when empty.
std::string EncodeManifest(const Manifest& m);
