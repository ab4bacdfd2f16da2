// The once-a-second tick: its timing, the histories it fills, the latency
// prober it drives and the map animation timer it keeps in step.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets.h"
#include "app_fixture.h"
#include "render/map/geo_anim.h"
#include "services/traffic/ip_addr.h"

using namespace std::chrono;

namespace {

std::shared_ptr<PieceCfg> newPiece(int64_t id, std::string source) {
    auto p = std::make_shared<PieceCfg>();
    p->ID = id;
    p->Source = std::move(source);
    p->Parts = {"label", "value", "graph"};
    p->Hue = -1;
    return p;
}

constexpr const char* kLondon = "81.2.69.142";

// The map's places for the next tick: a home location or none, and one
// connection, already located, to each address.
void locate(app& a, bool home, const std::vector<std::string>& places) {
    std::vector<fk::tcpRow4> rows;
    {
        std::lock_guard lock(a.geo->mu);
        if (home) a.geo->home = GeoPoint{52.37, 4.89, "Amsterdam"};
        for (const std::string& text : places) {
            a.geo->cache[text] = GeoPoint{51.5, -0.12, "London, GB"};
            const IPAddr ip = *ParseIP(text);
            rows.push_back({.remote = {ip[12], ip[13], ip[14], ip[15]}, .pid = 20});
        }
    }
    std::lock_guard lock(fk::mutex());
    fk::state().tcp4 = fk::tcpTable4(rows);
}

}  // namespace

TEST(TickDelay, LandsEightMillisecondsAfterTheNextWholeSecond) {
    const system_clock::time_point whole{seconds(1741944413)};
    struct {
        milliseconds within;
        uint32_t delay;
    } cases[] = {{995ms, 13}, {0ms, 1008}, {8ms, 1000}, {999ms, 9}, {500ms, 508}};
    for (const auto& c : cases) EXPECT_EQ(tickDelayMs(whole + c.within), c.delay) << c.within.count();
    // Sub-millisecond parts are dropped, not rounded.
    EXPECT_EQ(tickDelayMs(whole + 995ms + 999us), 13u);
}

TEST_F(AppTest, EachTickReArmsTimerOneFromTheClock) {
    start();
    fk::sys().now = fk::System::kStart + 995ms;
    fireTick();
    EXPECT_EQ(fk::timerPeriod(a->main, kTickTimer), 13u);
    fk::sys().now = fk::System::kStart + 1s;
    fireTick();
    EXPECT_EQ(fk::timerPeriod(a->main, kTickTimer), 1008u);
}

TEST_F(AppTest, HistoriesKeepTheNinetyNewestReadings) {
    start();
    for (int i = 0; i < 91; ++i) {
        scriptReading({.cpu = double(i)});
        advance(1s);
        fireTick();
    }
    ASSERT_EQ(a->cpu.V.size(), 90u);
    EXPECT_EQ(a->cpu.V.front(), 1);
    EXPECT_EQ(a->cpu.V.back(), 90);
    EXPECT_EQ(a->d.CPU.size(), 90u);
    EXPECT_EQ(a->d.CPU.back(), 90);
}

TEST_F(AppTest, UnavailableReadingsAppendNothing) {
    start();
    fireTick();
    ASSERT_EQ(a->d.CPU.size(), 1u);
    ASSERT_EQ(a->d.Down.size(), 1u);

    fk::sys().values[std::string(kCpuUtilityPath)] = std::nullopt;  // the counter is not ready
    fk::sys().arrays.erase(std::string(kReceivedPath));
    fk::sys().arrays.erase(std::string(kSentPath));
    fireTick();
    EXPECT_EQ(a->d.CPU.size(), 1u);
    EXPECT_EQ(a->d.Down.size(), 1u);
    EXPECT_EQ(a->d.RAM.size(), 2u);  // memory was still readable

    // A collection that fails leaves every counter history where it was.
    fk::sys().collectFails = true;
    fireTick();
    EXPECT_EQ(a->d.CPU.size(), 1u);
    EXPECT_EQ(a->d.DiskR.size(), 2u);
    EXPECT_EQ(a->d.RAM.size(), 3u);
}

TEST_F(AppTest, NoLatencyPieceProbesNothing) {
    start();
    for (int i = 0; i < 3; ++i) fireTick();
    EXPECT_TRUE(a->pingL.V.empty());
    EXPECT_TRUE(a->pingN.V.empty());
    EXPECT_EQ(fk::liveIcmpHandles(), 0);
    EXPECT_EQ(a->d.PingNetName, "1.1.1.1");  // the configured host stands in
}

// The prober runs on its own task; the test waits (in real time) for its
// first round through the fake ICMP service.
TEST_F(AppTest, LatencyHistoriesWaitForTheFirstRoundAndRecordLosses) {
    writeConfig(R"({"pieces":[{"id":1,"source":"ping","parts":["label","value","graph"]}],"next_id":2})");
    {
        std::lock_guard lock(fk::mutex());
        fk::sys().echoDelay = 200ms;  // the first round is still running at the first tick
        fk::sys().hosts["1.1.1.1"] = {{1, 1, 1, 1}};
        // No default route: no router; the host does not answer.
    }
    start();
    fireTick();
    EXPECT_TRUE(a->pingL.V.empty());
    EXPECT_TRUE(a->pingN.V.empty());

    ASSERT_TRUE(pingReady());
    fireTick();
    EXPECT_TRUE(a->pingL.V.empty()) << "no router: the router history stands still";
    ASSERT_EQ(a->pingN.V.size(), 1u);
    EXPECT_EQ(a->pingN.V.back(), -1) << "a lost probe is recorded";
    EXPECT_EQ(a->d.PingNet.size(), 1u);
}

// Where no echo may be sent, the widget says so instead of waiting.
TEST_F(AppTest, NoIcmpServiceShowsNoLatency) {
    writeConfig(R"({"pieces":[{"id":1,"source":"ping","parts":["label","value","graph"]}],"next_id":2})");
    fk::sys().icmpOpenFails = true;
    start();
    fireTick();
    for (int i = 0; i < 2000 && !a->ping.read().unavailable; ++i) std::this_thread::sleep_for(1ms);
    fireTick();
    EXPECT_EQ(a->d.PingNetName, "no latency");
    EXPECT_TRUE(a->pingN.V.empty());
}

TEST_F(AppTest, RouterAndHostLatenciesBothGrow) {
    writeConfig(R"({"ping_host":"1.1.1.1","pieces":[{"id":1,"source":"ping","parts":["label","value","graph"]}],"next_id":2})");
    auto v4 = [](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        uint32_t v;
        const uint8_t bytes[] = {a, b, c, d};
        std::memcpy(&v, bytes, 4);
        return v;
    };
    {
        std::lock_guard lock(fk::mutex());
        fk::sys().nextHop = v4(192, 168, 1, 1);
        fk::sys().echoes[v4(192, 168, 1, 1)] = {true, 2};
        fk::sys().echoes[v4(1, 1, 1, 1)] = {true, 14};
        fk::sys().hosts["1.1.1.1"] = {{1, 1, 1, 1}};
    }
    start();
    fireTick();  // starts the prober; its first round may already be in by the time this tick reads
    ASSERT_TRUE(pingReady());
    const size_t lan = a->pingL.V.size(), net = a->pingN.V.size();
    fireTick();
    ASSERT_EQ(a->pingL.V.size(), lan + 1);
    EXPECT_EQ(a->pingL.V.back(), 2);
    ASSERT_EQ(a->pingN.V.size(), net + 1);
    EXPECT_EQ(a->pingN.V.back(), 14);
    EXPECT_EQ(a->d.PingLANName, "router 192.168.1.1");
    EXPECT_EQ(a->d.PingNetName, "1.1.1.1");
}

TEST_F(AppTest, MapTimerFollowsTheMapPiece) {
    start();  // the default set holds a map
    EXPECT_TRUE(a->animOn);
    EXPECT_EQ(fk::timerPeriod(a->main, kAnimTimer), kAnimPeriodMs);

    std::erase_if(*a->cfg.Pieces, [](const auto& p) { return p->Source == "geo"; });
    syncWidgets(*a);
    EXPECT_FALSE(a->animOn);
    EXPECT_FALSE(fk::timerArmed(a->main, kAnimTimer));
    fireTick();
    EXPECT_FALSE(fk::timerArmed(a->main, kAnimTimer));

    a->cfg.Pieces->push_back(newPiece(++a->cfg.NextID, "geo"));
    fireTick();  // the tick alone starts it again
    EXPECT_TRUE(fk::timerArmed(a->main, kAnimTimer));
}

TEST_F(AppTest, AnimationFramesComeFromTheLastRenderOnly) {
    start();
    locate(*a, true, {});
    fireTick();
    widget* map = widgetOf("geo");
    ASSERT_TRUE(map && map->out.Anim);
    const int before = fk::ui().presents;
    const auto still = map->out.Img;
    advance(33ms);
    ASSERT_TRUE(fk::fireTimer(a->main, kAnimTimer));
    EXPECT_EQ(fk::ui().presents, before + 1) << "only the map is presented";
    EXPECT_EQ(map->out.Img, still) << "nothing is re-rendered";
    auto frame = fk::lastFrame(map->hwnd);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, still->W);
    EXPECT_FALSE(frame->pos);

    a->drag = {dragState::Move, map->p->ID, 0};
    fk::fireTimer(a->main, kAnimTimer);
    EXPECT_EQ(fk::ui().presents, before + 1) << "the dragged map is left alone";
}

TEST_F(AppTest, AnimationPresentsOnlyMapsWithSomethingMoving) {
    // Arcs run from home, so a place alone draws none.
    struct {
        bool home;
        std::vector<std::string> places;
        size_t arcs;
        bool presented;
    } cases[] = {
        {false, {}, 0, false},
        {false, {kLondon}, 0, false},
        {true, {}, 0, true},  // the home pulse
        {true, {kLondon}, 1, true},
    };
    for (const auto& c : cases) {
        start();
        locate(*a, c.home, c.places);
        fireTick();
        widget* map = widgetOf("geo");
        ASSERT_TRUE(map && map->out.Anim);
        EXPECT_EQ(map->out.Anim->arcs.size(), c.arcs) << c.home << c.places.size();
        const int before = fk::ui().presents;
        advance(33ms);
        ASSERT_TRUE(fk::fireTimer(a->main, kAnimTimer)) << "the timer runs while the map exists";
        EXPECT_EQ(fk::ui().presents, before + int(c.presented)) << c.home << c.places.size();
        TearDown();  // a fresh machine for the next case
        SetUp();
    }
}

TEST_F(AppTest, TickLeavesWidgetsAResizeOrDetachIsDrawing) {
    start();
    widget* cpu = widgetOf("cpu");
    widget* gpu = widgetOf("gpu");
    ASSERT_TRUE(cpu && gpu);
    // The CPU widget is pressed; in a detach the GPU widget is the new one.
    struct {
        int mode;
        int64_t tgt;
        bool cpuDrawn, gpuDrawn;
    } cases[] = {
        {dragState::Move, 0, true, true},
        {dragState::Resize, 0, false, true},
        {dragState::Detach, gpu->p->ID, false, false},
    };
    for (const auto& c : cases) {
        a->drag = {c.mode, cpu->p->ID, c.tgt};
        cpu->out = {};
        gpu->out = {};
        fireTick();
        EXPECT_EQ(cpu->out.Img != nullptr, c.cpuDrawn) << c.mode;
        EXPECT_EQ(gpu->out.Img != nullptr, c.gpuDrawn) << c.mode;
    }
    a->drag = {};
    fireTick();
    EXPECT_TRUE(cpu->out.Img && gpu->out.Img);
}

TEST_F(AppTest, AnUnchangedWidgetIsNotPresentedAgain) {
    start();
    fireTick();
    widget* cpu = widgetOf("cpu");
    ASSERT_TRUE(cpu);
    const int before = fk::ui().presents;
    render(*a, *cpu, nullptr);
    EXPECT_EQ(fk::ui().presents, before) << "the window already shows this picture";

    // What the picture does not hold still reaches the window: a new
    // opacity, and a move.
    a->cfg.Opacity = 0.5;
    render(*a, *cpu, nullptr);
    EXPECT_EQ(fk::ui().presents, before + 1);
    EXPECT_EQ(fk::lastFrame(cpu->hwnd)->alpha, windowAlpha(a->cfg));
    const plat::Point to{300, 200};
    render(*a, *cpu, &to);
    EXPECT_EQ(fk::ui().presents, before + 2);
    EXPECT_EQ(fk::lastFrame(cpu->hwnd)->pos, to);

    // A new reading is drawn and shown.
    a->cpu.V.back() += 7;
    buildData(*a);
    render(*a, *cpu, nullptr);
    EXPECT_EQ(fk::ui().presents, before + 3);
    EXPECT_EQ(fk::lastFrame(cpu->hwnd)->rgba, cpu->out.Img->Pix);
}

// A render composed around its changes tells the window where they are,
// and the window takes only that part: what it shows must still be the
// whole render, tick after tick.
TEST_F(AppTest, AWindowTakesOnlyTheChangedPartAndStillShowsTheWholeRender) {
    start();
    fireTick();
    widget* cpu = widgetOf("cpu");
    ASSERT_TRUE(cpu);
    const int before = fk::ui().partialPresents;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        a->cpu.V.back() += i % 2 ? 9 : -4;
        buildData(*a);
        render(*a, *cpu, nullptr);
        ASSERT_EQ(fk::lastFrame(cpu->hwnd)->rgba, cpu->out.Img->Pix);
    }
    EXPECT_GT(fk::ui().partialPresents, before);
}
