// The fake window system behaves as the real one where the program can
// tell: capture changes are announced, timers die with their window, posts
// from other threads arrive in order, surfaces hold BGRA, topmost windows
// stay in front.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/fake/fake_platform.h"

namespace fk = plat::fake;
using namespace std::chrono;

namespace {

class FakeUi : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests expect exact counts, such as one live timer or one present, so nothing may
        // be left over from an earlier test.
        fk::reset();
        plat::setEventHandler([this](plat::Event& e) -> plat::Reply {
            // Keeps a copy, so a test can look at the event after the handler has returned.
            seen.push_back(e);
            return 0;
        });
    }
    void TearDown() override { fk::reset(); }

    plat::Window make(const char* title, uint32_t ex = 0) { return plat::createWindow({title, ex, {0, 0}, 10, 10, 0}); }

    std::vector<plat::Event> seen;
};

}  // namespace

TEST_F(FakeUi, CaptureChangesAreAnnouncedToTheLoser) {
    plat::Window a = make("a"), b = make("b");
    plat::setCapture(a);
    // Nobody held the capture before, so there is no loser to tell.
    EXPECT_TRUE(seen.empty());
    plat::setCapture(b);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, plat::EventType::CaptureLost);
    EXPECT_EQ(seen[0].window, a);
    // Giving up the capture is announced to its holder too, just as losing it to another window
    // is.
    plat::releaseCapture();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].window, b);
    EXPECT_EQ(plat::captureWindow(), 0u);

    plat::setCapture(a);
    plat::destroyWindow(a);
    EXPECT_EQ(plat::captureWindow(), 0u);
}

TEST_F(FakeUi, TimersFireWhenDueAndDieWithTheirWindow) {
    plat::Window a = make("a"), b = make("b");
    plat::setTimer(a, 1, 100);
    plat::setTimer(b, 2, 50);
    plat::setTimer(a, 1, 300);  // re-arming replaces the period
    // The clock moves only when the test moves it. At 60 ms timer 2 (50 ms) is due, and timer 1
    // now waits for 300.
    fk::sys().now += 60ms;
    EXPECT_EQ(fk::fireDueTimers(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].timer, 2);
    fk::sys().now += 250ms;
    // At 310 ms both are due. Several periods of timer 2 have passed since it last fired, yet it
    // fires once, ahead of timer 1.
    EXPECT_EQ(fk::fireDueTimers(), 2);
    EXPECT_EQ(seen[1].timer, 2) << "the earlier due time first";
    EXPECT_EQ(seen[2].timer, 1);

    plat::destroyWindow(a);
    EXPECT_EQ(fk::liveTimers(), 1);
    EXPECT_FALSE(fk::fireTimer(a, 1));
}

TEST_F(FakeUi, PostsFromOtherThreadsArriveInOrder) {
    std::thread t([] {
        for (uintptr_t i = 0; i < 100; ++i) plat::postToMain(0x8002, i);
    });
    // Joining before the pump means all 100 posts are already queued, so the count cannot depend
    // on thread timing.
    t.join();
    EXPECT_EQ(fk::pump(), 100);
    for (uintptr_t i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[i].type, plat::EventType::Posted);
        EXPECT_EQ(seen[i].param, i);
    }
}

TEST_F(FakeUi, SurfacesHoldTheImageAsBgra) {
    plat::Window w = make("w", plat::kExLayered);
    plat::Surface s;
    // Nine pixels: a whole group of eight and one on its own.
    std::vector<uint8_t> rgba(9 * 4);
    // The largest value is 35 · 7 + 1 = 246, so no byte wraps and all 36 differ; a swapped channel
    // or pixel cannot go unnoticed.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7 + 1);
    const plat::Point at{40, 50};
    plat::present(w, s, rgba.data(), 3, 3, 200, &at);
    const std::vector<uint8_t>& bgra = fk::ui().surfaces.at(s.handle);
    for (size_t p = 0; p < 9; ++p) {
        EXPECT_EQ(bgra[p * 4], rgba[p * 4 + 2]) << p;
        EXPECT_EQ(bgra[p * 4 + 1], rgba[p * 4 + 1]) << p;
        EXPECT_EQ(bgra[p * 4 + 2], rgba[p * 4]) << p;
        EXPECT_EQ(bgra[p * 4 + 3], rgba[p * 4 + 3]) << p;
    }
    // Presenting moved the window to the given point and also sized it to the image: made 10 by
    // 10, it is now 3 by 3.
    EXPECT_EQ(plat::windowRect(w), (plat::IRect{40, 50, 43, 53}));
    auto frame = fk::lastFrame(w);
    ASSERT_TRUE(frame);
    // The frame reads back in RGBA order with the constant alpha kept beside it, not multiplied
    // into the pixels.
    EXPECT_EQ(frame->rgba, rgba);
    EXPECT_EQ(frame->alpha, 200);

    const std::string png = (std::filesystem::temp_directory_path() / "pelmar-fake-frame.png").string();
    ASSERT_TRUE(fk::writePng(*frame, png));
    // A PNG signature alone is 8 bytes, so the file must hold more than that.
    EXPECT_GT(std::filesystem::file_size(png), 8u);
    std::filesystem::remove(png);

    plat::present(w, s, rgba.data(), 0, 3, 255, nullptr);
    EXPECT_EQ(fk::ui().presents, 1) << "an empty image presents nothing";
    plat::freeSurface(s);
    EXPECT_EQ(fk::liveSurfaces(), 0);
}

TEST_F(FakeUi, TopmostWindowsStayInFront) {
    plat::Window a = make("a"), b = make("b"), c = make("c");
    EXPECT_EQ(fk::zIndex(c), 0) << "a new window opens in front";
    plat::setZOrder(a, plat::ZOrder::Topmost);
    plat::Window d = make("d");
    EXPECT_EQ(fk::zIndex(a), 0);
    EXPECT_EQ(fk::zIndex(d), 1) << "in front of the normal windows only";
    plat::setZOrder(a, plat::ZOrder::NotTopmost);
    // Losing topmost clears the style bit but does not move the window back: the order is still a,
    // d, c, b.
    EXPECT_EQ(fk::zIndex(a), 0);
    EXPECT_FALSE(plat::exStyle(a) & plat::kExTopmost);
    plat::setZOrder(a, plat::ZOrder::Bottom);
    // Now d, c, b, a. Keeping b at the bottom then puts it behind a, at index 3 again.
    EXPECT_EQ(fk::zIndex(a), 3);

    plat::setKeepAtBottom(b, true);
    plat::setZOrder(b, plat::ZOrder::Topmost);
    EXPECT_EQ(fk::zIndex(b), 3) << "kept at the bottom whoever reorders it";
    EXPECT_FALSE(plat::exStyle(b) & plat::kExTopmost);
}
