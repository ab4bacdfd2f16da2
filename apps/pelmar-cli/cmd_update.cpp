// The publisher's commands: release signing keys, signed update manifests,
// and checking a manifest the way the program will.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "core/files.h"
#include "services/save_file.h"
#include "flags.h"
#include "secret_file.h"
#include "services/update/keys.h"
#include "services/update/manifest.h"
#include "services/update/signing.h"
#include "services/update/text.h"
#include "services/update/version.h"

namespace {

// Gives exit code 1 for a run that failed, so callers can report and leave in one statement; 2 is
// kept for wrong usage.
int fail(const std::string& msg) {
    std::fprintf(stderr, "%s\n", msg.c_str());
    return 1;
}

// A role is the first word of a key-list line, so it must stay one word.
bool validRole(std::string_view role) {
    // An empty role would leave the encoded key as the first word of the line keygen prints.
    if (role.empty()) return false;
    for (char c : role)
        if (IsSpace(c) || c == '#') return false;
    return true;
}

// SHA-256 (lower-case hex) and size of a file, read in pieces.
Error hashFile(const std::string& path, std::string& sha256, int64_t& size) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) return {"open " + path + ": " + std::strerror(errno)};
    Sha256 hash;
    std::vector<char> buf(65536);
    size = 0;
    // The last read usually comes up short and sets the fail bit, yet gcount() still tells how
    // many bytes arrived, so they are hashed before the stream is tested again. A file of 100000
    // bytes gives 65536, then 34464.
    while (in) {
        in.read(buf.data(), std::streamsize(buf.size()));
        std::streamsize n = in.gcount();
        hash.update(std::string_view(buf.data(), size_t(n)));
        size += n;
    }
    // Only bad() means a real read error here; the fail bit is also set by an ordinary end of
    // file.
    if (in.bad()) return {"read " + path + ": " + std::strerror(errno)};
    sha256 = HexLower(hash.finish());
    return {};
}

}  // namespace

int cmdKeygen(const Args& args) {
    if (args.size() != 2 || !validRole(args[0])) {
        std::fputs("usage: pelmar-cli keygen ROLE KEYFILE   (ROLE: one word, no \"#\")\n", stderr);
        return 2;
    }
    SigningKey key = NewSigningKey();
    // The key is stored before its public half is printed, so no key-list line appears for a key
    // that could not be written.
    if (Error err = WriteSecretFile(args[1], EncodeSigningKey(key))) return fail(err.msg);
    PubKey pub = key.Pub();
    std::printf("%s %s\n%s\n", args[0].c_str(), EncodePub(pub).c_str(), KeyID(pub).c_str());
    return 0;
}

// Fills a manifest from the flags, signs it and checks it before writing. The output file is
// touched last, so a failure in any earlier step leaves an existing one as it was.
int cmdSign(const Args& args) {
    Flags f(args);
    const std::string keyFile = f.text("--key"), exe = f.text("--exe"), out = f.text("--out");
    Manifest m;
    m.App = "pelmar";
    m.Version = f.text("--version");
    m.URL = f.text("--url");
    m.Notes = f.text("--notes");
    m.Published = f.text("--published");
    m.AddKeys = f.all("--add-key");
    m.Revoke = f.all("--revoke");
    if (!f.ok() || !f.positional().empty() || keyFile.empty() || exe.empty() || out.empty() || m.Version.empty() ||
        m.URL.empty()) {
        std::fprintf(stderr,
                     "%susage: pelmar-cli sign --key KEYFILE --exe FILE --version V --url URL [--notes TEXT]\n"
                     "         [--published TEXT] [--add-key PUB]... [--revoke ID]... --out latest.json\n",
                     f.error().c_str());
        return 2;
    }
    std::string keyText;
    if (Error err = ReadFile(keyFile, keyText)) return fail(err.msg);
    SigningKey key;
    if (Error err = DecodeSigningKey(keyText, key)) return fail(keyFile + ": " + err.msg);
    // Clients skip keys that do not decode: a typo here would silently never
    // take effect.
    for (const std::string& text : m.AddKeys) {
        PubKey pub;
        if (Error err = DecodePub(text, pub)) return fail(err.msg);
    }
    // Hash and size are set before Sign is called, so it gets the finished manifest.
    if (Error err = hashFile(exe, m.SHA256, m.Size)) return fail(err.msg);
    Sign(m, key);
    // What no client would accept is not worth publishing.
    if (Error err = m.Verify(NewTrust({{"signer", key.Pub()}}, {}, {}))) return fail("refusing to sign: " + err.msg);
    if (Error err = WriteFileAtomic(out, EncodeManifest(m))) return fail(err.msg);
    return 0;
}

// Exit codes tell the outcomes apart: 0 for an accepted manifest, 1 for a failure, 2 for wrong
// usage, and 3 for an accepted manifest that is not newer than --current.
int cmdVerify(const Args& args) {
    Flags f(args);
    // Here --key takes the text of a public key and may repeat, while in sign it names the key
    // file.
    const std::vector<std::string> keyLists = f.all("--keys"), keyTexts = f.all("--key");
    const std::vector<std::string> revoked = f.all("--revoked"), current = f.all("--current");
    const std::vector<std::string> pos = f.positional();
    if (!f.ok() || pos.size() != 1 || (keyLists.empty() && keyTexts.empty()) || current.size() > 1) {
        std::fprintf(stderr,
                     "%susage: pelmar-cli verify FEED.json (--keys KEYLIST | --key PUB)... [--revoked ID]...\n"
                     "         [--current VERSION]\n",
                     f.error().c_str());
        return 2;
    }
    std::vector<Key> keys;
    for (const std::string& path : keyLists) {
        std::string text;
        if (Error err = ReadFile(path, text)) return fail(err.msg);
        std::vector<Key> listed;
        if (Error err = ParseKeys(text, listed)) return fail(err.msg);
        keys.insert(keys.end(), listed.begin(), listed.end());
    }
    for (const std::string& text : keyTexts) {
        // Keys given directly have no key-list line, so the flag's name stands in for the role.
        Key k{"--key", {}};
        if (Error err = DecodePub(text, k.Pub)) return fail(err.msg);
        keys.push_back(k);
    }
    std::string feed;
    if (Error err = ReadFile(pos[0], feed)) return fail(err.msg);
    Manifest m;
    if (Error err = ParseManifest(feed, m)) return fail(err.msg);
    if (Error err = m.Verify(NewTrust(keys, {}, revoked))) return fail(err.msg);
    // Comes after Verify, so a manifest that fails the check is never reported as up to date.
    // Without --current no versions are compared.
    if (!current.empty() && !Newer(m.Version, current[0])) {
        std::puts("up to date");
        return 3;
    }
    std::printf("ok %s\n", m.Version.c_str());
    return 0;
}
