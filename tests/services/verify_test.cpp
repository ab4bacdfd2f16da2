/*
 * Tests Manifest::Verify() with tables of manifests that are signed with a fixed key, changed and
 * then checked against a given trust. The first group pins down which message wins when several
 * things are wrong. The second shows that two different manifests can share one signed form, and
 * that the ambiguous one is refused although its signature fits. The last covers the written form
 * of key ids, in the manifest and in the configuration.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "update_fixture.h"

namespace {

// kKey signs every manifest here; kOtherKey only appears in trust lists and among revoked ids.
const SigningKey kKey = TestKey(1);
const SigningKey kOtherKey = TestKey(2);

std::string upper(std::string s) {
    // toupper() is undefined for negative values other than EOF, which a plain char can hold,
    // hence the cast.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// What Edit changes is covered by the signature, so a refusal is due to the content. What Tamper
// changes leaves the old signature in place, so the case passes only if the signed form is the
// same as before. An empty function changes nothing.
struct VerifyCase {
    std::string Name;
    std::function<void(Manifest&)> Edit;   // before signing
    std::function<void(Manifest&)> Tamper; // after signing
    Trust With;
    std::string Want;  // empty: valid
};

// The order is app, version, completeness, trust and signature, then the manifest's attempt to
// revoke its own key. Cases with two faults prove it: with no app and version "dev", the app
// message must come out.
TEST(Verify, RunsItsChecksInOrder) {
    const std::string kRevoked = "update is signed by a revoked key";
    const std::string kUntrusted = "update is not signed by a trusted key";
    const std::string kIncomplete = "update manifest is incomplete";
    const Trust trusted = TrustOf(kKey);
    // The backup key keeps the trust from being empty once the release key is revoked. With no key
    // left, the answer would be "not signed by a trusted key" instead of "revoked".
    const Trust revokedInConfig = NewTrust({{"release", kKey.Pub()}, {"backup", kOtherKey.Pub()}}, {},
                                           {KeyID(kKey.Pub())});
    // The signed form ignores the letter case of the SHA-256 and the order of the added keys, so
    // changing those after signing is still valid. "k1" passing shows that added keys are not
    // decoded here. A revoked id is reported even if the key itself is unknown. A 64-byte
    // signature ends in "==" in Base64, so dropping two characters removes just the padding, and
    // that is refused too.
    const VerifyCase cases[] = {
        {"valid", {}, {}, trusted, ""},
        {"upper-case sha256 signs as lower case", [](Manifest& m) { m.SHA256 = upper(m.SHA256); }, {}, trusted, ""},
        {"sha256 case changed after signing", {}, [](Manifest& m) { m.SHA256 = upper(m.SHA256); }, trusted, ""},
        {"add_keys reordered after signing", [](Manifest& m) { m.AddKeys = {"k1", "k2", "k3"}; },
         [](Manifest& m) { m.AddKeys = {"k3", "k1", "k2"}; }, trusted, ""},
        {"key trusted through the configuration's extra keys", {}, {},
         NewTrust({}, {EncodePub(kKey.Pub())}, {}), ""},
        {"capitalised app", [](Manifest& m) { m.App = "Pelmar"; }, {}, trusted, "update feed is for a different app"},
        {"other app", [](Manifest& m) { m.App = "pelmar2"; }, {}, trusted, "update feed is for a different app"},
        {"no app", [](Manifest& m) { m.App = ""; }, {}, trusted, "update feed is for a different app"},
        {"app checked before version", [](Manifest& m) { m.App = ""; m.Version = "dev"; }, {}, trusted,
         "update feed is for a different app"},
        {"dev version", [](Manifest& m) { m.Version = "dev"; }, {}, trusted, "update has an invalid version number"},
        {"four-part version", [](Manifest& m) { m.Version = "1.2.3.4"; }, {}, trusted,
         "update has an invalid version number"},
        {"version checked before completeness", [](Manifest& m) { m.Version = ""; m.Size = 0; }, {}, trusted,
         "update has an invalid version number"},
        {"short sha256", [](Manifest& m) { m.SHA256.pop_back(); }, {}, trusted, kIncomplete},
        {"no sha256", [](Manifest& m) { m.SHA256 = ""; }, {}, trusted, kIncomplete},
        {"size 0", [](Manifest& m) { m.Size = 0; }, {}, trusted, kIncomplete},
        {"negative size", [](Manifest& m) { m.Size = -1; }, {}, trusted, kIncomplete},
        {"http url", [](Manifest& m) { m.URL = "http://example.test/Pelmar.exe"; }, {}, trusted, kIncomplete},
        {"upper-case scheme", [](Manifest& m) { m.URL = "HTTPS://example.test/Pelmar.exe"; }, {}, trusted,
         kIncomplete},
        {"no url", [](Manifest& m) { m.URL = ""; }, {}, trusted, kIncomplete},
        {"completeness checked before trust", [](Manifest& m) { m.Size = 0; }, {}, Trust{}, kIncomplete},
        {"no trusted key at all", {}, {}, Trust{}, kUntrusted},
        {"only key revoked", {}, {}, NewTrust({{"release", kKey.Pub()}}, {}, {KeyID(kKey.Pub())}), kUntrusted},
        {"revoked in the configuration, good signature", {}, {}, revokedInConfig, kRevoked},
        {"revoked in the configuration, unknown key", {}, {},
         NewTrust({{"backup", kOtherKey.Pub()}}, {}, {KeyID(kKey.Pub())}), kRevoked},
        {"signed by an unknown key", {}, {}, TrustOf(kOtherKey), kUntrusted},
        {"no key id", {}, [](Manifest& m) { m.KeyID = ""; }, trusted, kUntrusted},
        {"no signature", {}, [](Manifest& m) { m.Sig = ""; }, trusted, kUntrusted},
        {"signature not Base64", {}, [](Manifest& m) { m.Sig = "%%%" + m.Sig.substr(3); }, trusted, kUntrusted},
        {"signature unpadded", {}, [](Manifest& m) { m.Sig.pop_back(); m.Sig.pop_back(); }, trusted, kUntrusted},
        {"signature short", {}, [](Manifest& m) { m.Sig = EncodeBase64("too short"); }, trusted, kUntrusted},
        {"signature of other bytes", {},
         [](Manifest& m) { m.Sig = EncodeBase64(Ed25519Sign(kKey.Seed, "pelmar-update-v1")); }, trusted, kUntrusted},
        {"notes edited after signing", {}, [](Manifest& m) { m.Notes += " "; }, trusted, kUntrusted},
        {"url edited after signing", {}, [](Manifest& m) { m.URL += "x"; }, trusted, kUntrusted},
        {"key added after signing", {}, [](Manifest& m) { m.AddKeys.push_back("k"); }, trusted, kUntrusted},
        {"revocation dropped after signing", [](Manifest& m) { m.Revoke = {"0123456789ab"}; },
         [](Manifest& m) { m.Revoke.clear(); }, trusted, kUntrusted},
        {"revokes its own key", [](Manifest& m) { m.Revoke = {"0123456789ab", KeyID(kKey.Pub())}; }, {}, trusted,
         "update tries to revoke its own signing key"},
        {"revokes another key", [](Manifest& m) { m.Revoke = {KeyID(kOtherKey.Pub())}; }, {}, trusted, ""},
    };
    for (const VerifyCase& c : cases) {
        Manifest m = SignedManifest(kKey, c.Edit);
        // Calling an empty std::function throws, so the cases without a change after signing have
        // to be skipped.
        if (c.Tamper) c.Tamper(m);
        // Success has an empty message, which is why an empty Want stands for valid.
        EXPECT_EQ(m.Verify(c.With).msg, c.Want) << c.Name;
    }
}

}  // namespace

namespace {

// A signed manifest and the same signed form split into other fields: the
// signature fits both, so only the refusal of such fields keeps whoever
// serves the feed from cancelling revocations or inventing key additions.
struct ResplitCase {
    std::string Name;
    std::function<void(Manifest&)> Signed;
    std::function<void(Manifest&)> Resplit;
    std::string Want;
};

// The signed form puts fields on lines of their own and joins list items with commas. A separator
// inside a field can therefore pass for the boundary between two, and an empty list looks like a
// list with one empty item.
TEST(Verify, RefusesEveryManifestThatReSplitsASignedForm) {
    // `a` sorts before `b`, so the lists below are already in order and sorting them would not
    // change the joined text.
    const std::string a = "0123456789ab", b = "182e04d7c4bc";
    const std::string p = "update manifest is malformed: ";
    const ResplitCase cases[] = {
        {"two revocations merged into one item", [&](Manifest& m) { m.Revoke = {a, b}; },
         [&](Manifest& m) { m.Revoke = {a + "," + b}; },
         p + "\"revoke_keys\" item \"0123456789ab,182e04d7c4bc\" holds a comma or a line feed"},
        {"a line feed moved from the notes into the revocations",
         [&](Manifest& m) {
             // From the notes on, this signs as the lines "First line.", "Second line.",
             // "2026-12-01", an empty line for the added keys, and the two ids joined by a comma.
             m.Notes = "First line.\nSecond line.";
             m.Published = "2026-12-01";
             m.Revoke = {a, b};
         },
         [&](Manifest& m) {
             // Each value moves up by one field: the second line of the notes becomes the date,
             // and the date becomes an added key.
             m.Notes = "First line.";
             m.Published = "Second line.";
             m.AddKeys = {"2026-12-01"};
             // The leading line feed supplies the empty line that the added keys no longer give,
             // so the text comes out identical to the signed one.
             m.Revoke = {"\n" + a, b};
         },
         p + "\"revoke_keys\" item \"\\n0123456789ab\" holds a comma or a line feed"},
        {"a line feed moved from the notes into the publication date",
         [](Manifest& m) { m.Notes = "Fixes.\n2026-12-01"; m.Published = "evening"; },
         [](Manifest& m) { m.Notes = "Fixes."; m.Published = "2026-12-01\nevening"; },
         p + "\"published\" holds a line feed"},
        {"no key to add read as one empty key", {}, [](Manifest& m) { m.AddKeys = {""}; },
         p + "\"add_keys\" has an empty item"},
        {"no revocation read as one empty id", {}, [](Manifest& m) { m.Revoke = {""}; },
         p + "\"revoke_keys\" has an empty item"},
    };
    const Trust trust = TrustOf(kKey);
    for (const ResplitCase& c : cases) {
        const Manifest original = SignedManifest(kKey, c.Signed);
        // Proves that the signature is good to begin with, and that line feeds in the notes are
        // allowed.
        ASSERT_FALSE(original.Verify(trust)) << c.Name;
        // The copy takes the signature along; it is not signed again after the change.
        Manifest resplit = original;
        c.Resplit(resplit);
        // Without equal signed forms, the refusal below could come from a signature that no longer
        // fits, and the case would prove nothing.
        ASSERT_EQ(resplit.payload(), original.payload()) << c.Name << ": the signature fits both";
        EXPECT_EQ(resplit.Verify(trust).msg, c.Want) << c.Name;
    }
}

TEST(Verify, KeyIdsAreTwelveLowerCaseHexDigitsOnBothSides) {
    const std::string id = KeyID(kKey.Pub());
    const Trust trust = TrustOf(kKey);
    // Signed with the bad id already in place, so the signature is valid and only the form of the
    // id can be the reason for refusal. The next manifest does the same with eleven digits.
    Manifest m = SignedManifest(kKey, [](Manifest& x) { x.Revoke = {"0123456789AB"}; });
    EXPECT_EQ(m.Verify(trust).msg, "update manifest is malformed: \"revoke_keys\" item \"0123456789AB\" is not a key id");
    m = SignedManifest(kKey, [](Manifest& x) { x.Revoke = {"0123456789a"}; });
    EXPECT_EQ(m.Verify(trust).msg, "update manifest is malformed: \"revoke_keys\" item \"0123456789a\" is not a key id");

    // The configuration's revoked ids are written by hand: any case and
    // stray white space still revoke, what is no key id revokes nothing.
    std::string shouting = id;
    for (char& c : shouting) c = char(std::toupper(static_cast<unsigned char>(c)));
    // As above, the second key stays trusted, so that the message names the revocation.
    const Trust revoked = NewTrust({{"release", kKey.Pub()}, {"backup", kOtherKey.Pub()}}, {},
                                   {" " + shouting + "\n", "not an id", ""});
    // Exactly one id in lower case: the entries that are no key id are dropped and not kept as ids
    // that never match.
    EXPECT_EQ(revoked.Revoked, (std::set<std::string>{id}));
    EXPECT_EQ(SignedManifest(kKey).Verify(revoked).msg, "update is signed by a revoked key");
}

}  // namespace
