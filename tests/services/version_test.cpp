/*
 * Table-driven tests of how version text is parsed and ordered. The parsing table pairs text with
 * the expected three numbers, or with nullopt when it must be rejected. The ordering table passes
 * raw strings, so it also covers how unparsable text ranks against a valid version.
 */
#include <gtest/gtest.h>

#include "services/update/version.h"

namespace {

struct ParseCase {
    std::string Text;
    std::optional<Ver> Want;
};

TEST(ParseVer, ReadsMajorMinorPatch) {
    // Missing parts read as 0, so "2" gives 2.0.0. The value 9999999999 does not fit in 32 bits,
    // so a part needs a wider type.
    const ParseCase cases[] = {
        {"1.2.1", Ver{1, 2, 1}},
        {"2", Ver{2, 0, 0}},
        {"1.2", Ver{1, 2, 0}},
        {"v1.10.0", Ver{1, 10, 0}},
        {"  v3.0.7 \n", Ver{3, 0, 7}},
        {"1.3.0-beta", Ver{1, 3, 0}},
        {"1.3.0+build.5", Ver{1, 3, 0}},
        {"1.3 nightly", Ver{1, 3, 0}},
        {"0.0.0", Ver{0, 0, 0}},
        {"01.002", Ver{1, 2, 0}},
        {"1.2.9999999999", Ver{1, 2, 9999999999}},
        {"dev", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"v", std::nullopt},
        {"V1.2", std::nullopt},  // only a lower-case v is dropped
        {"vv1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.", std::nullopt},
        {".1", std::nullopt},
        {"1.x", std::nullopt},
        {"-1.2", std::nullopt},
        {"1.2.99999999999999999999", std::nullopt},  // beyond 64 bits
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parseVer(c.Text), c.Want) << '"' << c.Text << '"';
}

struct NewerCase {
    std::string A, B;
    bool Want;
};

TEST(Newer, ComparesMajorThenMinorThenPatch) {
    // Parts compare as numbers: 1.10.0 beats 1.9.9 because 10 > 9, though as text "1.10" sorts
    // before "1.9". Suffixes carry no rank, so 1.3.0-beta equals 1.3.0.
    const NewerCase cases[] = {
        {"v1.10.0", "1.9.9", true},
        {"1.9.9", "v1.10.0", false},
        {"2.0.0", "1.99.99", true},
        {"1.2.2", "1.2.1", true},
        {"1.2", "1.2.0", false},  // equal is not newer
        {"1.2.0", "1.2", false},
        {"1.3.0-beta", "1.3.0", false},
        {"1.3.0-beta", "1.2.9", true},
        {"1.2.1", "dev", true},  // a "dev" build takes any valid offer
        {"1.2.1", "", true},
        {"dev", "1.2.1", false},
        {"dev", "dev", false},
        {"garbage", "", false},
    };
    for (const NewerCase& c : cases) EXPECT_EQ(Newer(c.A, c.B), c.Want) << c.A << " vs " << c.B;
}

}  // namespace
