/*
 * Checks the order of the style table, the fallback for unknown ids and the default visual for a
 * style and source.
 */
#include "core/styles.h"

#include <gtest/gtest.h>

TEST(Styles, OrderAndFallback) {
    const char* ids[] = {"hud", "liberty", "gauge", "term", "minimal", "glass", "blueprint", "synth"};
    // This has to stop the test on failure, because the loop below indexes eight entries.
    ASSERT_EQ(Styles().size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Styles()[i].ID, ids[i]);
    EXPECT_EQ(StyleByID("nope").ID, "hud");
    EXPECT_EQ(StyleByID("").ID, "hud");
    EXPECT_EQ(StyleByID("synth").Name, "Synthwave");
}

TEST(Styles, DefaultVisuals) {
    // The answer depends on the pair: term gives "blocks" for disk and ping but "led" for sys.
    struct Case {
        const char* style;
        const char* source;
        const char* visual;
    } cases[] = {
        {"hud", "sys", "pips"},     {"hud", "disk", "led"},     {"hud", "ping", "line"},
        {"liberty", "gpu", "heat"}, {"gauge", "ram", "tape"},   {"term", "disk", "blocks"},
        {"term", "ping", "blocks"}, {"term", "sys", "led"},     {"blueprint", "sys", "tape"},
        {"synth", "ram", "ring"},   {"minimal", "clock", "line"}, {"hud", "cal", ""},
        {"hud", "geo", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleByID(c.style).defaultVisual(c.source), c.visual) << c.style << " " << c.source;
}
