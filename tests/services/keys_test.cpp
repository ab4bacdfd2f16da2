/*
 * Checks how public keys travel from text into a trust set: decoding and encoding a single key,
 * parsing a list of roles and keys, and merging listed, extra and revoked keys. The parsing
 * functions return an error that tests false on success, so ASSERT_FALSE here demands that the
 * call worked. TestKey supplies numbered signing keys where a test needs more than the fixed
 * sample.
 */
#include <gtest/gtest.h>

#include "services/update/builtin_keys.h"
#include "services/quote.h"
#include "services/update/keys.h"
#include "update_fixture.h"

namespace {

// The public key of RFC 8032's first Ed25519 test vector.
const std::string kRfcPub = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";

TEST(KeyID, IsTheFirstSixBytesOfTheKeysSha256InHex) {
    PubKey pub;
    ASSERT_FALSE(DecodePub(kRfcPub, pub));
    EXPECT_EQ(KeyID(pub), "21fe31dfa154");
}

TEST(DecodePub, ReadsPaddedStandardBase64WithSpaceAround) {
    PubKey pub;
    ASSERT_FALSE(DecodePub(" \t" + kRfcPub + "\r\n", pub));
    EXPECT_EQ(EncodePub(pub), kRfcPub);
    // Checking the first and last byte against fixed values catches a mistake that encoding and
    // decoding share, which the round trip above would hide.
    EXPECT_EQ(pub[0], 0xd7);
    EXPECT_EQ(pub[31], 0x1a);
}

// A 32-byte key takes 43 base64 characters and one "=". The cases miss that by length, alphabet,
// padding or inner space.
TEST(DecodePub, RefusesWhatIsNotA32ByteKeyQuotingTheInputAsGiven) {
    const std::string bad[] = {
        "",
        "not base64!",
        "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo",      // padding missing
        "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo=",     // URL alphabet
        "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcH",         // 30 bytes
        "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=AAAA", // 35 bytes
        "11qYAYKxCrfVS/7TyWQH Og7hcvPapiMlrwIaaPcHURo=",    // space inside
        " x\n",
    };
    for (const std::string& text : bad) {
        PubKey pub;
        EXPECT_EQ(DecodePub(text, pub).msg, "bad public key " + Quote(text)) << text;
    }
    PubKey pub;
    // The expected text is written out here, so this check does not lean on Quote as the loop
    // does. The line feed shows up as a visible \n and the leading space is kept.
    EXPECT_EQ(DecodePub(" x\n", pub).msg, R"(bad public key " x\n")");
}

// Tabs, a CRLF ending, a comment after a key and a line of mere white space are mixed on purpose;
// just two lines may yield keys, in their written order.
TEST(ParseKeys, ReadsRolesAndKeysSkippingCommentsAndBlankLines) {
    const std::string second = EncodePub(TestKey(2).Pub());
    const std::string text = "# Pelmar update signing keys (public halves only).\n"
                             "\n"
                             "release " + kRfcPub + "   # the current one\r\n"
                             "   \t\n"
                             "\tbackup\t" + second + "\n"
                             "# retired 0123456789ab\n";
    std::vector<Key> keys;
    ASSERT_FALSE(ParseKeys(text, keys));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Role, "release");
    EXPECT_EQ(EncodePub(keys[0].Pub), kRfcPub);
    EXPECT_EQ(keys[1].Role, "backup");
    EXPECT_EQ(keys[1].Pub, TestKey(2).Pub());
}

struct BadListCase {
    std::string Text;
    std::string Want;
};

// The message quotes the line after its comment and outer space are cut: "  KEY   # no role" is
// reported as "KEY". In that case the line before it is good, yet its key must not reach the
// output.
TEST(ParseKeys, OneBadLineFailsTheWholeList) {
    const BadListCase cases[] = {
        {"release " + kRfcPub + " extra\n", "keys: bad line \"release " + kRfcPub + " extra\""},
        {"ok " + kRfcPub + "\n  " + kRfcPub + "   # no role\n", "keys: bad line \"" + kRfcPub + "\""},
        {"role\tkey\tthird#x", R"(keys: bad line "role\tkey\tthird")"},
        {"release AAAA\n", R"(bad public key "AAAA")"},
    };
    for (const BadListCase& c : cases) {
        std::vector<Key> keys = {{"stale", {}}};
        EXPECT_EQ(ParseKeys(c.Text, keys).msg, c.Want) << c.Text;
        EXPECT_EQ(keys.size(), 1u) << "a failed parse leaves the output alone";
    }
}

// Whatever list the build was configured with: its line ends arrive as real
// line breaks, and it parses with one key per line that is neither blank nor
// a comment.
TEST(BuiltinKeyList, ParsesWithOneKeyPerKeyLine) {
    const std::string_view list = BuiltinKeyList();
    EXPECT_EQ(list.find("\\n"), std::string_view::npos) << list;
    size_t keyLines = 0;
    for (size_t at = 0; at < list.size();) {
        // find gives npos on a last line without a break; min turns that into the end of the list,
        // and the step to end + 1 then ends the loop.
        const size_t end = std::min(list.find('\n', at), list.size());
        const std::string_view line = list.substr(at, end - at);
        const size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line[first] != '#') ++keyLines;
        at = end + 1;
    }
    // The stale entry shows that a successful parse replaces the output. Appending would give
    // keyLines + 1.
    std::vector<Key> keys = {{"stale", {}}};
    ASSERT_FALSE(ParseKeys(list, keys)) << list;
    EXPECT_EQ(keys.size(), keyLines) << list;
}

TEST(NewTrust, TakesKeysAndGoodExtraKeysAndRevokedIds) {
    const SigningKey a = TestKey(1), b = TestKey(2), c = TestKey(3);
    // Key a comes in both as a listed key and as extra text, but Keys is indexed by key id, so it
    // counts once.
    Trust t = NewTrust({{"release", a.Pub()}},
                       {"  " + EncodePub(b.Pub()) + "\n", "not a key", "", EncodePub(a.Pub())},
                       {KeyID(b.Pub()), "ffffffffffff"});
    EXPECT_EQ(t.Keys.size(), 2u);  // a (twice) and b; the bad texts skipped
    EXPECT_EQ(t.Keys.at(KeyID(a.Pub())), a.Pub());
    EXPECT_EQ(t.Keys.at(KeyID(b.Pub())), b.Pub());
    EXPECT_EQ(t.Revoked, (std::set<std::string>{KeyID(b.Pub()), "ffffffffffff"}));
    // Two keys less the revoked b leaves one. The id "ffffffffffff" matches neither key, so it is
    // kept in Revoked but lowers nothing.
    EXPECT_EQ(t.Usable(), 1);
    EXPECT_EQ(NewTrust({}, {EncodePub(c.Pub())}, {KeyID(c.Pub())}).Usable(), 0);
    EXPECT_EQ(NewTrust({}, {}, {}).Usable(), 0);
}

}  // namespace
