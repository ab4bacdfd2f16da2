/*
 * Turns public keys into ids and text and back, and builds the trust that a manifest is verified
 * against. Listed keys and extra encoded keys end up in one map under the id computed from the key
 * bytes, so a key given twice counts once. Revocation is a separate set of ids consulted beside
 * that map.
 */
#include "services/update/keys.h"

#include <algorithm>

#include "services/quote.h"
#include "services/update/text.h"

std::string KeyID(const PubKey& pub) {
    Sha256Digest d = Sha256Of(std::string_view(reinterpret_cast<const char*>(pub.data()), pub.size()));
    return HexLower(std::string_view(reinterpret_cast<const char*>(d.data()), 6));
}

bool IsKeyID(std::string_view text) {
    if (text.size() != 12) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string EncodePub(const PubKey& pub) {
    return EncodeBase64(std::string_view(reinterpret_cast<const char*>(pub.data()), pub.size()));
}

Error DecodePub(std::string_view text, PubKey& out) {
    std::string bytes;
    if (!DecodeBase64(TrimSpace(text), bytes) || bytes.size() != out.size()) {
        return {"bad public key " + Quote(text)};
    }
    // The size test above makes this copy fill `out` exactly.
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return {};
}

Error ParseKeys(std::string_view text, std::vector<Key>& out) {
    std::vector<Key> keys;
    for (std::string_view line : SplitLines(text)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::vector<std::string_view> words = SplitWords(line);
        if (words.empty()) continue;
        if (words.size() != 2) return {"keys: bad line " + Quote(TrimSpace(line))};
        Key k{std::string(words[0]), {}};
        if (Error err = DecodePub(words[1], k.Pub)) return err;
        keys.push_back(std::move(k));
    }
    out = std::move(keys);
    return {};
}

int Trust::Usable() const {
    int n = 0;
    // Adds 1 for a key whose id is not revoked. A revoked id that names no key here changes
    // nothing, since the loop runs over Keys.
    for (const auto& [id, pub] : Keys) n += Revoked.count(id) == 0;
    return n;
}

Trust NewTrust(const std::vector<Key>& keys, const std::vector<std::string>& extra,
               const std::vector<std::string>& revoked) {
    Trust t;
    for (const Key& k : keys) t.Keys[KeyID(k.Pub)] = k.Pub;
    for (const std::string& text : extra) {
        PubKey pub;
        // An Error tests true when it is set, so the key is added when decoding succeeded.
        if (!DecodePub(text, pub)) t.Keys[KeyID(pub)] = pub;
    }
    for (const std::string& text : revoked) {
        // Lower-cased before the test below, because IsKeyID refuses A-F.
        std::string id = AsciiLower(std::string(TrimSpace(text)));
        if (IsKeyID(id)) t.Revoked.insert(std::move(id));
    }
    return t;
}
