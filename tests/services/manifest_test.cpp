/*
 * Pins down the exact text of a manifest's payload, what the JSON reader accepts and refuses, and
 * that encoding and reading back lose nothing. Most payload checks start from one sample manifest
 * and alter a few fields. Error messages are compared in full, so a change of wording in the
 * reader breaks these tests.
 */
#include <gtest/gtest.h>

#include "services/update/manifest.h"

namespace {

// The hash mixes upper and lower case and the notes hold outer spaces, quotes and a backslash. The
// payload must lower the hash but carry the notes over unchanged.
Manifest sample() {
    Manifest m;
    m.App = "pelmar";
    m.Version = "1.3.0";
    m.URL = "https://example.test/Pelmar.exe";
    m.SHA256 = "ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789";
    m.Size = 4200000;
    m.Notes = "  Faster graphs, \"quoted\" \\ unescaped ";
    m.Published = "1 June 2025";
    m.KeyID = "0123456789ab";
    m.Sig = "c2ln";
    return m;
}

// The two empty key lists still take a line each, so the fields after them keep their position.
// Sig does not appear, as a signature cannot cover itself.
TEST(Payload, IsElevenLinesWithEmptyKeyListsAndNoFinalLineBreak) {
    EXPECT_EQ(sample().payload(),
              "pelmar-update-v1\n"
              "pelmar\n"
              "1.3.0\n"
              "https://example.test/Pelmar.exe\n"
              "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789\n"
              "4200000\n"
              "  Faster graphs, \"quoted\" \\ unescaped \n"
              "1 June 2025\n"
              "\n"
              "\n"
              "0123456789ab");
}

// Byte order puts "B" (0x42) before "a" (0x61) and "b" (0x62). Sorting happens on a copy, so the
// manifest keeps the order it was given.
TEST(Payload, SortsKeyListsByBytesWithoutChangingTheManifest) {
    Manifest m = sample();
    m.AddKeys = {"b", "B", "a+/="};
    m.Revoke = {"ffffffffffff", "000000000000"};
    const std::string want = "pelmar-update-v1\npelmar\n1.3.0\nhttps://example.test/Pelmar.exe\n"
                             "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789\n4200000\n"
                             "  Faster graphs, \"quoted\" \\ unescaped \n1 June 2025\n"
                             "B,a+/=,b\n000000000000,ffffffffffff\n0123456789ab";
    EXPECT_EQ(m.payload(), want);
    EXPECT_EQ(m.AddKeys, (std::vector<std::string>{"b", "B", "a+/="}));
    // The same keys in another order must give the same payload, or a mere reordering would
    // invalidate the signature.
    Manifest reordered = m;
    reordered.AddKeys = {"a+/=", "b", "B"};
    EXPECT_EQ(reordered.payload(), want);
}

TEST(ParseManifest, MatchesKeysWithoutCaseAndIgnoresUnknownOnes) {
    Manifest m;
    ASSERT_FALSE(ParseManifest(R"({
        "APP": "pelmar", "Version": "1.3.0", "uRl": "https://x/p.exe", "SHA256": "ab",
        "Size": 9223372036854775807, "notes": "n\u00e9", "published": null, "ADD_KEYS": ["k1", "k2"],
        "revoke_keys": [], "Key": "0123456789ab", "SIG": "s", "mirror": {"deep": [1, 2]}, "size_hint": "x"
    })", m));
    EXPECT_EQ(m.App, "pelmar");
    EXPECT_EQ(m.Version, "1.3.0");
    EXPECT_EQ(m.URL, "https://x/p.exe");
    EXPECT_EQ(m.SHA256, "ab");
    // The largest 64-bit value has to arrive digit for digit; going through a double would round
    // it up to 2^63.
    EXPECT_EQ(m.Size, INT64_MAX);
    EXPECT_EQ(m.Notes, "n\xc3\xa9");
    // A null reads as an empty text and not as a type error.
    EXPECT_EQ(m.Published, "");
    EXPECT_EQ(m.AddKeys, (std::vector<std::string>{"k1", "k2"}));
    EXPECT_TRUE(m.Revoke.empty());
    EXPECT_EQ(m.KeyID, "0123456789ab");
    EXPECT_EQ(m.Sig, "s");
}

TEST(ParseManifest, LeavesMissingFieldsEmptyForVerifyToRefuse) {
    Manifest m;
    ASSERT_FALSE(ParseManifest("{}", m));
    EXPECT_EQ(m.App, "");
    EXPECT_EQ(m.Size, 0);
    // Only the type and width of the number are checked while reading, so a negative size gets
    // through to the caller.
    ASSERT_FALSE(ParseManifest(R"({"size": -5})", m));
    EXPECT_EQ(m.Size, -5);
}

struct BadFeedCase {
    std::string Bytes;
    std::string Want;
};

TEST(ParseManifest, RefusesWhatIsNotAManifestDocument) {
    const std::string p = "update feed unreadable: ";
    // The list rules protect the payload, which joins items with commas and fields with line
    // feeds. One item "x,y" would give the same line as the two items "x" and "y", and a list
    // holding one empty item the same line as no list.
    const BadFeedCase cases[] = {
        {"", p + "not valid JSON"},
        {"<!DOCTYPE html><html></html>", p + "not valid JSON"},
        {R"({"app": "pelmar", "version": "1.3)", p + "not valid JSON"},  // cut short
        {R"({"app": "pelmar"} trailing)", p + "not valid JSON"},
        {std::string(100, '[') + std::string(100, ']'), p + "not valid JSON"},
        {R"(["pelmar"])", p + "not a JSON object"},
        {R"("pelmar")", p + "not a JSON object"},
        {R"({"app": 1})", p + R"("app" is not a text)"},
        {R"({"Version": 1.3})", p + R"("version" is not a text)"},
        {R"({"sig": ["a"]})", p + R"("sig" is not a text)"},
        {R"({"size": "12"})", p + R"("size" is not a 64-bit whole number)"},
        {R"({"size": 12.0})", p + R"("size" is not a 64-bit whole number)"},
        {R"({"size": 1e3})", p + R"("size" is not a 64-bit whole number)"},
        {R"({"size": 9223372036854775808})", p + R"("size" is not a 64-bit whole number)"},
        {R"({"size": 99999999999999999999999})", p + R"("size" is not a 64-bit whole number)"},
        {R"({"size": true})", p + R"("size" is not a 64-bit whole number)"},
        {R"({"add_keys": "k1"})", p + R"("add_keys" is not a list of texts)"},
        {R"({"revoke_keys": ["id", 7]})", p + R"("revoke_keys" is not a list of texts)"},
        // Fields that would make the signed form split differently.
        {R"({"published": "2026-12-01\nx"})", p + R"("published" holds a line feed)"},
        {R"({"version": "1.3.0\n"})", p + R"("version" holds a line feed)"},
        {R"({"revoke_keys": ["0123456789ab,182e04d7c4bc"]})",
         p + R"("revoke_keys" item "0123456789ab,182e04d7c4bc" holds a comma or a line feed)"},
        {R"({"add_keys": ["\nk"]})", p + R"("add_keys" item "\nk" holds a comma or a line feed)"},
        {R"({"add_keys": [""]})", p + R"("add_keys" has an empty item)"},
        {R"({"revoke_keys": ["0123456789AB"]})", p + R"("revoke_keys" item "0123456789AB" is not a key id)"},
        {R"({"key": "id"})", p + R"("key" "id" is not a key id)"},
    };
    for (const BadFeedCase& c : cases) {
        Manifest m;
        // A marker value: a failed parse must leave the caller's manifest as it was.
        m.App = "untouched";
        EXPECT_EQ(ParseManifest(c.Bytes, m).msg, c.Want) << c.Bytes;
        EXPECT_EQ(m.App, "untouched");
    }
}

TEST(EncodeManifest, ReadsBackAsTheSameManifest) {
    for (bool withLists : {false, true}) {
        Manifest m = sample();
        // Unlike "version" and "published", notes may hold a line feed. The markup characters and
        // the accented letter must also survive, whatever escaping the encoder uses.
        m.Notes = "line one\nline two \u00e9 <b>&</b>";
        if (withLists) {
            m.AddKeys = {"k2", "k1"};
            m.Revoke = {"0123456789ab"};
        }
        const std::string json = EncodeManifest(m);
        EXPECT_EQ(json.find("add_keys") != std::string::npos, withLists) << "empty lists are left out";
        Manifest back;
        ASSERT_FALSE(ParseManifest(json, back)) << json;
        // Equal payloads do not prove everything: they ignore the order of the key lists and leave
        // out Sig. That is why both are compared separately below.
        EXPECT_EQ(back.payload(), m.payload());
        EXPECT_EQ(back.AddKeys, m.AddKeys);
        EXPECT_EQ(back.Sig, m.Sig);
    }
}

}  // namespace
