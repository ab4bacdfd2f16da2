/*
 * Checks the JSON parser's limits on nesting and broken text, and the comparison of keys.
 */
#include "core/json_read.h"

#include <gtest/gtest.h>

#include <string>

TEST(ParseJson, RefusesDeepNestingWithoutParsing) {
    EXPECT_FALSE(ParseJson(std::string(100000, '[')));
    // The limit itself is still allowed; only deeper nesting is refused.
    std::string ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(ParseJson(ok));
    // Brackets inside strings are text, not nesting.
    std::string quoted = "{\"k\": \"" + std::string(1000, '[') + "\"}";
    EXPECT_TRUE(ParseJson(quoted));
}

TEST(ParseJson, InvalidUtf8BecomesReplacementCharacter) {
    auto doc = ParseJson("{\"a\": \"caf\xe9\"}");
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["a"].get<std::string>(), "caf\xEF\xBF\xBD");
}

TEST(ParseJson, MalformedInputGivesNothing) {
    // Trailing commas and a second document after the first count as malformed too.
    for (const char* bad : {"", "{", "{\"a\":}", "\x01\x02", "[1,]", "{} {}"})
        EXPECT_FALSE(ParseJson(bad)) << bad;
}

TEST(KeyEquals, IgnoresAsciiCaseOnly) {
    EXPECT_TRUE(KeyEquals("Panel_Opacity", "panel_opacity"));
    EXPECT_FALSE(KeyEquals("hue ", "hue"));
    // The last bytes, 0xA9 and 0x89, differ by 0x20 just like ASCII letter cases, so folding that
    // bit on every byte would wrongly match them.
    EXPECT_FALSE(KeyEquals("h\xc3\xa9", "H\xc3\x89"));
}
