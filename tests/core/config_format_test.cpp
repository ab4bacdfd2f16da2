/*
 * Pins down the exact text that Config::Encode produces: key order, indentation, left-out keys,
 * string escapes and number forms. Most tests load a small JSON text through ConfigFromBytes,
 * change a field where needed, encode the result and search it for fragments. The first-run test
 * compares every byte with a stored file, so a change to the defaults or the layout needs a new
 * stored file too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/config.h"
#include "core/files.h"

namespace {

std::string encode(const Config& c) {
    std::string out;
    Error err = c.Encode(out);
    EXPECT_FALSE(err) << err.msg;
    return out;
}

std::string golden(const char* name) {
    std::string bytes;
    Error err = ReadFile(std::string(PELMAR_TESTDATA) + "/config/" + name, bytes);
    EXPECT_FALSE(err) << err.msg;
    return bytes;
}

}  // namespace

TEST(ConfigFormat, FirstRunFileIsExact) {
    // The false says that no configuration file existed, which is not the same as an existing but
    // empty one.
    std::string bytes = encode(ConfigFromBytes("", false));
    EXPECT_EQ(bytes, golden("first_run.json"));
    EXPECT_NE(bytes.back(), '\n');
}

TEST(ConfigFormat, SecondSaveAddsTheLegacyMapThenStaysStable) {
    // A file that has "pieces" is read over defaults that include one legacy
    // entry per source, and nothing drops them once no migration runs.
    std::string second = encode(ConfigFromBytes(golden("first_run.json"), true));
    EXPECT_NE(second.find("  \"adapter\": \"\",\n  \"widgets\": {\n    \"cal\": {"), std::string::npos);
    EXPECT_EQ(encode(ConfigFromBytes(second, true)), second);
}

TEST(ConfigFormat, WidgetsMapIsWrittenInByteOrderWhenPiecesExist) {
    // The empty list keeps the migration away, so the widgets map survives, and no piece's source
    // can be mistaken for a map key in the searches below.
    Config c = ConfigFromBytes(R"({"pieces": []})", true);
    std::string s = encode(c);
    size_t cal = s.find("\"cal\""), clock = s.find("\"clock\""), uptime = s.find("\"uptime\"");
    ASSERT_NE(cal, std::string::npos);
    EXPECT_LT(cal, clock);
    EXPECT_LT(clock, uptime);
    EXPECT_NE(s.find("  \"widgets\": {\n    \"cal\": {\n      \"visible\": true,\n"), std::string::npos);
    EXPECT_NE(s.find("\"pieces\": [],\n"), std::string::npos);
}

TEST(ConfigFormat, OmittedWhenEmptyKeys) {
    Config c = ConfigFromBytes(R"({"pieces": []})", true);
    // Clearing leaves the optional set but its map empty, and the key must still be left out.
    c.Widgets->clear();
    std::string s = encode(c);
    for (const char* key : {"\"widgets\"", "\"update_keys\"", "\"update_revoked\"", "\"update_feed\"",
                            "\"update_installed\"", "\"update_seen\""})
        EXPECT_EQ(s.find(key), std::string::npos) << key;
    EXPECT_NE(s.find("\"adapter\": \"\""), std::string::npos);  // not an omitted key

    c.UpdKeys = {"release abc"};
    c.UpdFeed = "https://example.org/latest.json";
    s = encode(c);
    EXPECT_NE(s.find("  \"update_keys\": [\n    \"release abc\"\n  ],\n"), std::string::npos);
    EXPECT_NE(s.find("\"update_feed\": \"https://example.org/latest.json\""), std::string::npos);
}

TEST(ConfigFormat, SizeWrittenOnlyWhenNotZero) {
    Config c = ConfigFromBytes(R"({"pieces": [{"id": 1, "source": "cpu", "size": 1.25},
                                             {"id": 2, "source": "ram"}]})", true);
    std::string s = encode(c);
    EXPECT_NE(s.find("\"placed\": false,\n      \"size\": 1.25\n    },"), std::string::npos);
    // The search starts at the ram piece, since the cpu piece before it does have a size.
    EXPECT_EQ(s.find("\"size\"", s.find("\"source\": \"ram\"")), std::string::npos);
}

TEST(ConfigFormat, StringsEscapeHtmlAndControlCharacters) {
    Config c = ConfigFromBytes(R"({"pieces": []})", true);
    // The input mixes HTML characters, quotes, control characters, a valid two-byte letter, the
    // line separator U+2028 and a stray 0xFF byte. Only the valid letter passes through unescaped;
    // the stray byte comes out as the replacement character's escape.
    c.Adapter = "<Wi-Fi> & \"LAN\"\\\n\t\x01 \xc3\xa9 \xe2\x80\xa8 \xff";
    std::string s = encode(c);
    // The raw pieces hold backslashes literally, so the two real bytes need an ordinary literal
    // between them.
    EXPECT_NE(s.find(R"("adapter": "\u003cWi-Fi\u003e \u0026 \"LAN\"\\\n\t\u0001 )"
                     "\xc3\xa9"
                     R"( \u2028 \ufffd")"),
              std::string::npos)
        << s;
}

TEST(ConfigFormat, NumbersInShortestForm) {
    Config c = ConfigFromBytes(R"({"pieces": [{"id": 1, "source": "cpu", "w": 1e21, "h": 0.0000001,
                                             "hue": 200.5, "x": -2147483648}]})", true);
    std::string s = encode(c);
    EXPECT_NE(s.find("\"w\": 1e+21,"), std::string::npos);
    // C's printf would pad this exponent to 1e-07, so its output cannot be used as it is.
    EXPECT_NE(s.find("\"h\": 1e-7,"), std::string::npos);
    EXPECT_NE(s.find("\"hue\": 200.5,"), std::string::npos);
    EXPECT_NE(s.find("\"x\": -2147483648,"), std::string::npos);
}

TEST(ConfigFormat, NonFiniteNumbersAreAnError) {
    Config c = ConfigFromBytes("", false);
    (*c.Pieces)[0]->W = std::nan("");
    std::string out;
    Error err = c.Encode(out);
    EXPECT_EQ(err.msg, "json: unsupported value: NaN");
}
