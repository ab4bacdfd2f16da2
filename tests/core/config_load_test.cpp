/*
 * Checks how ConfigFromBytes turns any input into a usable configuration. Values are read over the
 * defaults, older files with a widgets map but no piece list are converted into pieces, and then
 * ranges and the next id are repaired. A wrong value costs only its own setting, and input that is
 * no valid JSON still gives a complete configuration. The tests pass text directly, without
 * touching the disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/config.h"

namespace {

Config load(std::string_view json) { return ConfigFromBytes(json, true); }

// The piece list is an optional that loading always fills, so it is read here without a check.
std::vector<int64_t> ids(const Config& c) {
    std::vector<int64_t> out;
    for (const auto& p : *c.Pieces) out.push_back(p->ID);
    return out;
}

std::vector<std::string> sources(const Config& c) {
    std::vector<std::string> out;
    for (const auto& p : *c.Pieces) out.push_back(p->Source);
    return out;
}

}  // namespace

TEST(LoadConfig, FirstRunCreatesTheDefaultSet) {
    Config c = ConfigFromBytes("", false);
    EXPECT_EQ(sources(c), (std::vector<std::string>{"clock", "sys", "cpu", "gpu", "net", "geo"}));
    // Ids follow the order of the default set, and the next free one comes right after the last.
    EXPECT_EQ(ids(c), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(c.NextID, 7);
    EXPECT_FALSE(c.Widgets.has_value());
    EXPECT_EQ(c.PingHost, "1.1.1.1");
    for (const auto& p : *c.Pieces) {
        EXPECT_EQ(p->Hue, -1);
        EXPECT_FALSE(p->Placed);
    }
}

TEST(LoadConfig, EmptyPieceListStaysEmpty) {
    Config c = load(R"({"pieces": [], "next_id": 12})");
    EXPECT_TRUE(c.Pieces->empty());
    EXPECT_EQ(c.NextID, 12);
    ASSERT_TRUE(c.Widgets.has_value());  // kept, since nothing was migrated
    EXPECT_EQ(c.Widgets->size(), 11u);
}

// Only sources of the default set are converted, so the visible ram entry gives no piece. Each
// source keeps its id from that set: hidden cpu leaves a gap at 3, and gpu is still 4.
TEST(LoadConfig, LegacyWidgetsMigrate) {
    Config c = load(R"({"widgets": {"cpu": {"visible": false},
                                    "net": {"visible": true, "placed": true, "x": -40, "y": 300},
                                    "ram": {"visible": true, "placed": true, "x": 5}}})");
    EXPECT_EQ(sources(c), (std::vector<std::string>{"clock", "sys", "gpu", "net", "geo"}));
    EXPECT_EQ(ids(c), (std::vector<int64_t>{1, 2, 4, 5, 6}));
    EXPECT_EQ(c.NextID, 7);
    // Index 3 is net, after clock, sys and gpu.
    const PieceCfg& net = *(*c.Pieces)[3];
    EXPECT_TRUE(net.Placed);
    EXPECT_EQ(net.X, -40);
    EXPECT_EQ(net.Y, 300);
    EXPECT_FALSE(c.Widgets.has_value());
}

TEST(LoadConfig, LegacyEntryMissingKeysReadAsFalse) {
    // An entry replaces the default one whole, so {} means not visible.
    Config c = load(R"({"widgets": {"clock": {}}})");
    EXPECT_EQ(sources(c).front(), "sys");
    EXPECT_EQ(ids(c).front(), 2);
}

TEST(LoadConfig, RangesAreRepaired) {
    struct Case {
        const char* json;
        // A pointer to member lets one table cover different fields of the configuration.
        double Config::*field;
        double want;
    } cases[] = {
        {R"({"opacity": 0})", &Config::Opacity, 0.15},
        {R"({"scale": 5})", &Config::Scale, 2},
        {R"({"hue": -20})", &Config::Hue, 0},
        {R"({"hue": 400})", &Config::Hue, 360},
        {R"({"saturation": 1.5})", &Config::Sat, 1},
        {R"({"panel_opacity": -1})", &Config::PanelOpacity, 0},
        {R"({"shadow": 2})", &Config::Shadow, 1},
        {R"({"scale": 1e999})", &Config::Scale, 1},  // out of float range: a wrong value, default kept
        {R"({"hue": 1e308})", &Config::Hue, 360},
    };
    for (const Case& c : cases) EXPECT_EQ(load(c.json).*c.field, c.want) << c.json;

    // A layer outside the range falls back to 0 and is not moved to the nearest limit, unlike the
    // numbers above: 3 gives 0, not 2.
    for (const char* json : {R"({"layer": 3})", R"({"layer": -1})", R"({"layer": 99999999999})"})
        EXPECT_EQ(load(json).Layer, 0) << json;
    EXPECT_EQ(load(R"({"layer": 2})").Layer, 2);
    EXPECT_EQ(load(R"({"style": "vaporwave"})").Style, "hud");
    EXPECT_EQ(load(R"({"style": "synth"})").Style, "synth");
    EXPECT_EQ(load(R"({"ping_host": ""})").PingHost, "1.1.1.1");
    EXPECT_EQ(load(R"({"ping_host": "9.9.9.9"})").PingHost, "9.9.9.9");
}

TEST(LoadConfig, WrongTypesLeaveOnlyThatSettingAtItsDefault) {
    Config c = load(R"({"hue": "red", "scale": 1.5, "locked": 1, "clock_24h": true,
                        "layer": 1.0, "adapter": 7, "style": "term", "update_keys": ["a", 2],
                        "update_revoked": ["x"], "next_id": "9",
                        "pieces": [{"id": 3, "source": "cpu", "x": 1e3, "y": 4294967296, "hue": "blue",
                                    "w": 120, "parts": "graph"}]})");
    // The hue is a string, so the default of 27 stays, while the valid scale beside it is still
    // read.
    EXPECT_EQ(c.Hue, 27);
    EXPECT_EQ(c.Scale, 1.5);
    EXPECT_FALSE(c.Locked);
    EXPECT_TRUE(c.Clock24);
    // An integer setting needs an integer literal, so 1.0 is refused although its value is whole.
    EXPECT_EQ(c.Layer, 0);
    EXPECT_EQ(c.Adapter, "");
    EXPECT_EQ(c.Style, "term");
    // One wrong element makes the whole list invalid; the good key "a" is not kept alone.
    EXPECT_TRUE(c.UpdKeys.empty());
    EXPECT_EQ(c.UpdRevoked, std::vector<std::string>{"x"});
    ASSERT_EQ(c.Pieces->size(), 1u);
    const PieceCfg& p = *c.Pieces->front();
    EXPECT_EQ(p.ID, 3);
    EXPECT_EQ(p.X, 0);  // 1e3 is not an integer literal
    EXPECT_EQ(p.Y, 0);  // beyond int32
    // Inside a piece, a hue of the wrong type leaves 0, not the -1 of the default set.
    EXPECT_EQ(p.Hue, 0);
    EXPECT_EQ(p.W, 120);
    EXPECT_EQ(p.Parts, (std::vector<std::string>{"label", "value", "graph"}));
    // The string "9" is ignored as a wrong type, and the repair then sets one more than the
    // highest piece id, 3 + 1.
    EXPECT_EQ(c.NextID, 4);
}

TEST(LoadConfig, KeysMatchWithoutCaseAndTheLaterKeyWins) {
    Config c = load(R"({"HUE": 100, "Panel_Opacity": 0.3, "hue": 120, "unknown": {"deep": [1, 2]},
                        "PIECES": [{"ID": 41, "Source": "ram", "PARTS": ["value"]}], "next_id": 41})");
    // HUE and hue are the same key here, so the later 120 replaces the 100.
    EXPECT_EQ(c.Hue, 120);
    EXPECT_EQ(c.PanelOpacity, 0.3);
    ASSERT_EQ(c.Pieces->size(), 1u);
    EXPECT_EQ(c.Pieces->front()->Source, "ram");
    EXPECT_EQ(c.Pieces->front()->Parts, std::vector<std::string>{"value"});
    // The stored 41 is already used by the piece, so it is raised to 42.
    EXPECT_EQ(c.NextID, 42);
}

TEST(LoadConfig, NextIdRisesAboveEveryPiece) {
    Config c = load(R"({"pieces": [{"id": 1, "source": "cpu"}, {"id": 2, "source": "ram"},
                                   {"id": 3, "source": "gpu"}], "next_id": 3})");
    // The next id becomes the larger of the stored value and the highest id plus one: 3 gives way
    // to 4, while 50 below stays.
    EXPECT_EQ(c.NextID, 4);
    c = load(R"({"pieces": [{"id": 5, "source": "cpu"}], "next_id": 50})");
    EXPECT_EQ(c.NextID, 50);
    c = load(R"({"pieces": [{"id": 9223372036854775807, "source": "cpu"}]})");
    EXPECT_EQ(c.NextID, 9223372036854775807);  // saturates instead of wrapping
}

TEST(LoadConfig, NullPiecesMigrateAndNullEntriesAreDropped) {
    // Null or a value of the wrong type counts as no list at all, so the six default pieces come
    // from the migration. An empty list, in contrast, stays empty.
    EXPECT_EQ(load(R"({"pieces": null})").Pieces->size(), 6u);
    EXPECT_EQ(load(R"({"pieces": "none"})").Pieces->size(), 6u);
    Config c = load(R"({"pieces": [null, 4, {"id": 2, "source": "cal"}]})");
    ASSERT_EQ(c.Pieces->size(), 1u);
    // A piece without parts gets the default ones of its source, and for cal these leave out the
    // value.
    EXPECT_EQ(c.Pieces->front()->Parts, (std::vector<std::string>{"label", "graph"}));
}

TEST(LoadConfig, AHugePieceListKeepsItsFirstPieces) {
    std::string json = R"({"pieces": [null)";
    // The leading null is dropped without using up a place under the limit; otherwise the last
    // piece kept would have the id kMaxPieces - 1.
    for (size_t i = 1; i <= kMaxPieces + 500; ++i) json += R"(, {"id": )" + std::to_string(i) + "}";
    Config c = load(json + "]}");
    ASSERT_EQ(c.Pieces->size(), kMaxPieces);
    EXPECT_EQ(c.Pieces->front()->ID, 1);
    EXPECT_EQ(c.Pieces->back()->ID, int64_t(kMaxPieces));
    EXPECT_EQ(c.NextID, int64_t(kMaxPieces) + 1);
}

TEST(LoadConfig, AnyBytesGiveASanitizedConfig) {
    std::string junk;
    // 7919 is odd, so its multiples run through all 256 byte values, 16 times over the 4096 steps.
    for (int i = 0; i < 4096; ++i) junk += char((i * 7919) & 0xff);
    // The long bracket runs would exhaust the stack of a parser that recursed without a limit. The
    // last text is given a length because it has a zero byte inside: 11 characters of JSON, the
    // zero and 7 more make 19.
    const std::string inputs[] = {
        junk,
        std::string(1 << 20, '['),
        std::string(1 << 20, '{'),
        "[1, 2, 3]",
        "null",
        "{\"hue\": 10",
        "{\"adapter\": \"caf\xe9\", \"hue\": 10}",
        std::string("{\"hue\": 10}\0garbage", 19),
    };
    for (const std::string& in : inputs) {
        Config c = load(in);
        ASSERT_TRUE(c.Pieces.has_value());
        EXPECT_GE(c.Opacity, 0.15);
        EXPECT_GT(c.NextID, 0);
    }
    // Index 6 is the text with the stray 0xE9 byte, so the order of the list matters. Only that
    // byte is replaced, and the rest of the file still counts.
    Config latin1 = load(inputs[6]);
    EXPECT_EQ(latin1.Hue, 10);
    EXPECT_EQ(latin1.Adapter, "caf\xEF\xBF\xBD");
}
