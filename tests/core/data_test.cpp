/*
 * Checks the fixed-length history buffer and the text form of byte counts.
 */
#include "core/data.h"

#include <gtest/gtest.h>

TEST(Hist, KeepsTheNewestNinety) {
    Hist h;
    for (int i = 0; i < 95; ++i) h.append(i);
    ASSERT_EQ(h.V.size(), 90u);
    // Of the values 0 to 94 the five oldest are dropped.
    EXPECT_EQ(h.V.front(), 5);
    EXPECT_EQ(h.V.back(), 94);
}

TEST(Hist, StorageStaysPutSoSnapshotViewsRemainValid) {
    Hist h;
    // The address is taken before the first append, so the full storage must exist from
    // construction on.
    const double* before = h.V.data();
    for (int i = 0; i < 200; ++i) h.append(i);
    EXPECT_EQ(h.V.data(), before);
}

TEST(Gb, OneDecimalBelowTen) {
    const uint64_t GiB = uint64_t(1) << 30;
    EXPECT_EQ(gb(uint64_t(14.6 * GiB)), "15");
    EXPECT_EQ(gb(uint64_t(7.94 * GiB)), "7.9");
    // Exactly ten already counts as large and loses its decimal.
    EXPECT_EQ(gb(10 * GiB), "10");
    EXPECT_EQ(gb(0), "0.0");
}
