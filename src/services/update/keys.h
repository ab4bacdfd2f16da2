// Release signing keys: their ids and text encoding, the key-list format
// and the trust a check is verified against.
//
// A key list is text, one key per line: a role (a free label such as the
// key's purpose) and the encoded public key, separated by white space.
// Anything after "#" is a comment and blank lines are skipped:
//
//   # Pelmar update signing keys (public halves only).
//   release-2025 JzZ8inEa4WCf8UR5P9KnOAZfGWzsrmKoZcLyzOZUpsQ=
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "services/update/crypto.h"

struct Key {
    std::string Role;
    PubKey Pub;
};

// The key's id: the first 6 bytes of the SHA-256 of the public key, as 12
// lower-case hexadecimal digits. Manifests name their signing key by it.
std::string KeyID(const PubKey& pub);

// True for exactly 12 lower-case hexadecimal digits, the form of a key id.
bool IsKeyID(std::string_view text);

// Padded standard Base64 of the 32 key bytes.
std::string EncodePub(const PubKey& pub);

// The inverse of EncodePub; white space around the text is ignored.
// Error: "bad public key %q" with the text as given.
Error DecodePub(std::string_view text, PubKey& out);

// Every key of a key list, in order. On the first bad line the result is no
// keys and the error: "keys: bad line %q" with the line (comment removed,
// trimmed) when it does not hold exactly two words, DecodePub's error when
// its key does not decode.
Error ParseKeys(std::string_view text, std::vector<Key>& out);

struct Trust {
    std::map<std::string, PubKey> Keys;  // by key id
    std::set<std::string> Revoked;       // key ids

    // The number of keys that are not revoked.
    int Usable() const;
};

// The trust made of `keys`, the `extra` encoded public keys (those that do not
// decode are skipped: a bad entry in the configuration must not stop updates
// signed by the good ones) and the `revoked` key ids. A revoked id is taken
// with white space around it dropped and in lower case, the form of KeyID,
// so that a hand-written "0123456789AB" still revokes; a text that is then
// no key id could never match one and is left out.
Trust NewTrust(const std::vector<Key>& keys, const std::vector<std::string>& extra,
               const std::vector<std::string>& revoked);
