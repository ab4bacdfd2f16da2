// Start-up, the single instance, the main window's events and the ends of
// a run, on the fake platform.
#include <algorithm>

#include "app/main_events.h"
#include "app/widgets.h"
#include "app_fixture.h"

using namespace std::chrono;

namespace {

// The window is set and the timer and message stay at their defaults, so a test fills in just the
// fields its event type reads.
plat::Event mainEvent(const app& a, plat::EventType type) {
    plat::Event e;
    e.type = type;
    e.window = a.main;
    return e;
}

// Counts logged platform calls by the start of their text. The log keeps growing from start-up on,
// so a test that counts what one action did calls fk::clearCalls() just before it. The log is
// copied once, because begin() and end() must come from the same vector.
int callsStartingWith(std::string_view prefix) {
    auto calls = fk::calls();
    return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}

}  // namespace

TEST_F(AppTest, StartsTheDefaultWidgetsWithDrawnPixels) {
    start();
    EXPECT_TRUE(fk::ui().dpiAware);
    EXPECT_EQ(a->cfgPath, dir / "roaming/Pelmar/config.json");
    EXPECT_EQ(a->cacheDir, dir / "local/Pelmar");

    auto main = fk::window(a->main);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->title, "Pelmar");
    EXPECT_FALSE(main->visible);
    // The main window stays hidden and is there to receive events; the tool window style would
    // keep it off the taskbar as well.
    EXPECT_EQ(main->exStyle, plat::kExToolWindow);

    for (const char* source : {"clock", "sys", "cpu", "gpu", "net", "geo"}) {
        plat::Window w = fk::findWindow(std::string("Pelmar ") + source);
        ASSERT_NE(w, 0u) << source;
        auto win = fk::window(w);
        EXPECT_TRUE(win->visible) << source;
        // The topmost bit is masked out first, so the check holds for whichever layer the widgets
        // start in; the remaining bits must match exactly.
        EXPECT_EQ(win->exStyle & ~uint32_t(plat::kExTopmost), 0x08080080u) << source;
        auto frame = fk::lastFrame(w);
        ASSERT_TRUE(frame) << source;
        // One non-zero byte after the first pixel's colour is enough to pass; a surface that was
        // presented but never painted holds only zeros and fails.
        EXPECT_TRUE(std::any_of(frame->rgba.begin() + 3, frame->rgba.end(), [](uint8_t v) { return v != 0; }))
            << source << " has drawn pixels";
        EXPECT_EQ(win->rect.width(), frame->width);
    }
    // Six widgets and the main window.
    EXPECT_EQ(fk::liveWindows(), 7);
    // The tick aims 8 ms past the next whole second, and from a whole second that is 1000 + 8.
    EXPECT_EQ(fk::timerPeriod(a->main, kTickTimer), 1008u);  // the fake clock stands on a whole second
    EXPECT_NE(a->msgShowSettings, 0u);
    EXPECT_NE(a->msgTaskbarCreated, 0u);
}

TEST_F(AppTest, SecondInstanceSignalsTheFirstAndCreatesNoWindows) {
    start();
    const int windows = fk::liveWindows();
    fk::clearCalls();

    // Both instances live in this process here, so the message for the first lands in the local
    // event queue, where the test can pick it up and hand it on.
    EXPECT_FALSE(newApp({})) << "the lock is held by the first";
    EXPECT_EQ(fk::liveWindows(), windows);
    EXPECT_EQ(callsStartingWith("createWindow"), 0);
    ASSERT_EQ(fk::ui().queue.size(), 1u);
    const plat::Event sent = fk::ui().queue.front();
    EXPECT_EQ(sent.type, plat::EventType::Registered);
    EXPECT_EQ(sent.window, a->main);
    EXPECT_EQ(sent.message, a->msgShowSettings);

    // The first instance takes it as its own message.
    plat::Event e = sent;
    // Reply 0 means the handler took the message; an unknown registered message would give no
    // reply at all.
    EXPECT_EQ(handleEvent(*a, e), plat::Reply(0));
}

TEST_F(AppTest, SecondInstanceOfAnotherProcessEndsSilently) {
    // Planting the lock and a window title plays a first instance in another process. The message
    // then shows up in instancePosts instead of the local queue.
    fk::ui().heldLocks.insert(std::string(kInstanceLockName));
    fk::ui().otherInstanceWindows = {"Pelmar"};
    EXPECT_FALSE(newApp({}));
    ASSERT_EQ(fk::ui().instancePosts.size(), 1u);
    EXPECT_EQ(fk::ui().instancePosts[0].message, fk::ui().registered["PelmarShowSettings"]);
    EXPECT_EQ(fk::liveWindows(), 0);

    // A first instance without its window yet, or no message id: nothing to post to.
    fk::ui().otherInstanceWindows.clear();
    EXPECT_FALSE(newApp({}));
    fk::ui().failRegister = true;
    EXPECT_FALSE(newApp({}));
    // instancePosts is never cleared here, so a count still at 1 shows that neither of the last
    // two attempts posted anything.
    EXPECT_EQ(fk::ui().instancePosts.size(), 1u);
    EXPECT_EQ(fk::liveWindows(), 0);
}

TEST_F(AppTest, FoldersFallBackToTheExecutablesFolder) {
    // With both profile folders unknown, configuration and cache share one Pelmar folder beside
    // the executable.
    fk::sys().roaming.clear();
    fk::sys().local.clear();
    fk::sys().exe = dir / "bin/Pelmar.exe";
    load();
    EXPECT_EQ(a->cfgPath, dir / "bin/Pelmar/config.json");
    EXPECT_EQ(a->cacheDir, dir / "bin/Pelmar");

    // Windows paths are given as plain strings, so the separator is checked exactly: joinPath puts
    // in one backslash, folderOf drops the last one with the name after it.
    EXPECT_EQ(joinPath("C:\\Users\\ana\\AppData\\Roaming", "Pelmar"), "C:\\Users\\ana\\AppData\\Roaming\\Pelmar");
    EXPECT_EQ(folderOf("C:\\Program Files\\Pelmar\\Pelmar.exe"), "C:\\Program Files\\Pelmar");
}

TEST_F(AppTest, MissingDpiFallsBackToNinetySix) {
    // Neither the window nor the system gives a DPI, so 96 is assumed, and the scale is 96 / 96 =
    // 1.
    fk::ui().perWindowDpi = false;
    fk::ui().systemDpi = 0;
    start();
    EXPECT_EQ(systemDPI(), 96);
    widget* cpu = widgetOf("cpu");
    ASSERT_TRUE(cpu);
    EXPECT_EQ(dpiFor(cpu->hwnd), 96);
    EXPECT_EQ(scaleFor(*a, *cpu), 1);

    // The order of preference, step by step: the monitor's own value when it has one (144),
    // otherwise the system's (120).
    fk::ui().perWindowDpi = true;
    fk::ui().monitors[0].dpi = 0;  // the window's monitor cannot tell: the system's
    fk::ui().systemDpi = 120;
    EXPECT_EQ(dpiFor(cpu->hwnd), 120);
    fk::ui().monitors[0].dpi = 144;
    EXPECT_EQ(dpiFor(cpu->hwnd), 144);
    // Without a window there is no monitor to ask, so the system's 120 is used although the
    // monitor now reports 144.
    EXPECT_EQ(dpiFor(0), 120);
}

TEST_F(AppTest, BadPiecesInTheConfigurationStartWithoutHarm) {
    // Five pieces with four distinct ids, one unknown source and two places far off any screen. An
    // x of 2147483600 is 47 below the largest 32-bit integer, so adding a widget's width to it in
    // 32 bits would overflow.
    writeConfig(R"({"pieces":[
        {"id":1,"source":"cpu","parts":["label","value","graph"]},
        {"id":1,"source":"gpu","parts":["label","value","graph"]},
        {"id":2,"source":"no-such-source","parts":["label"]},
        {"id":3,"source":"net","parts":["label","value","graph"],"x":2147483600,"y":-2147483600,"placed":true},
        {"id":4,"source":"clock","parts":["value"],"x":-50000,"y":90000,"placed":true}
      ],"next_id":5})");
    start();
    EXPECT_EQ(a->widgets.size(), 4u) << "one window per id";
    EXPECT_EQ(a->widgets.at(1).p->Source, "cpu") << "the first piece of an id wins";
    // An unknown source still gets its window, so the piece is not silently dropped from the
    // configuration.
    EXPECT_NE(fk::findWindow("Pelmar no-such-source"), 0u);

    // Far off-screen pieces are shown in slots inside the work area; their
    // saved places stay.
    for (int64_t id : {3, 4}) {
        plat::IRect r = fk::window(a->widgets.at(id).hwnd)->rect;
        EXPECT_TRUE(plat::monitorFromRect(r, false)) << id;
    }
    EXPECT_EQ(a->widgets.at(3).p->X, 2147483600);
    EXPECT_EQ(a->widgets.at(4).p->Y, 90000);
    // Ticks render the pieces again, so the unknown source and the extreme places have to survive
    // drawing too, not just creation.
    for (int i = 0; i < 3; ++i) fireTick();
}

TEST_F(AppTest, SessionEndSavesEveryPiecePlaced) {
    start();
    plat::Event e = mainEvent(*a, plat::EventType::SessionEnding);
    EXPECT_EQ(fk::send(e), plat::Reply(1));

    Config saved = LoadConfig(cfgFile());
    ASSERT_TRUE(saved.Pieces);
    ASSERT_EQ(saved.Pieces->size(), 6u);
    for (const auto& p : *saved.Pieces) {
        // Pieces without a chosen place are laid out by the program; the save pins each where its
        // window stands, so the saved X and Y equal the window's left and top.
        EXPECT_TRUE(p->Placed) << p->Source;
        plat::IRect r = fk::window(a->widgets.at(p->ID).hwnd)->rect;
        EXPECT_EQ(p->X, r.left) << p->Source << " is saved where it stands";
        EXPECT_EQ(p->Y, r.top) << p->Source;
    }
    std::string bytes = ReadAll(cfgFile());
    std::string encoded;
    // Encode returns an error, so false means it worked. Comparing bytes shows that the file holds
    // the same state as memory, including what the save itself changed.
    ASSERT_FALSE(a->cfg.Encode(encoded));
    EXPECT_EQ(bytes, encoded) << "the whole configuration";
}

TEST_F(AppTest, UnwritableConfigurationFolderKeepsTheProgramRunning) {
    // The configuration folder's place is taken by a file.
    std::filesystem::create_directories(dir / "roaming");
    // A file where the folder should be makes both reading and writing the configuration fail, so
    // start() has to fall back to the defaults, which the six widgets at the end confirm.
    WriteAll(dir / "roaming/Pelmar", "not a folder");
    start();
    plat::Event e = mainEvent(*a, plat::EventType::SessionEnding);
    // Capture begins after start(), so the message found in the log comes from the failed save and
    // not from loading.
    testing::internal::CaptureStderr();
    EXPECT_EQ(fk::send(e), plat::Reply(1));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("could not save"), std::string::npos) << log;
    // The obstacle must survive: a failed save may not delete or overwrite what stands in its way.
    EXPECT_EQ(ReadAll(dir / "roaming/Pelmar"), "not a folder");
    fireTick();
    EXPECT_EQ(a->widgets.size(), 6u);
}

TEST_F(AppTest, MainWindowEventTable) {
    start();
    // Reply 0 marks an event the main window handles, std::nullopt one it leaves alone. Timer 7,
    // message 0x8005 and an unregistered id show that unknown numbers of a known type are passed
    // over, while an unknown tray message still counts as handled.
    struct {
        plat::EventType type;
        int32_t timer;
        uint32_t message;
        plat::Reply reply;
    } cases[] = {
        {plat::EventType::Timer, kTickTimer, 0, 0},
        {plat::EventType::Timer, kAnimTimer, 0, 0},
        {plat::EventType::Timer, kSaveTimer, 0, 0},
        {plat::EventType::Timer, 7, 0, std::nullopt},
        {plat::EventType::Posted, 0, kUpdateMessage, 0},
        {plat::EventType::Posted, 0, 0x8005, std::nullopt},
        {plat::EventType::Tray, 0, plat::kTrayLeftUp, 0},
        {plat::EventType::Tray, 0, plat::kTrayRightUp, 0},
        {plat::EventType::Tray, 0, 0x200, 0},
        {plat::EventType::Registered, 0, 0xBEEF, std::nullopt},
        {plat::EventType::KeyDown, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        plat::Event e = mainEvent(*a, c.type);
        e.timer = c.timer;
        e.message = c.message;
        EXPECT_EQ(handleEvent(*a, e), c.reply) << int(c.type) << " " << c.timer << " " << c.message;
    }
    // Thread-wide events (window 0) are the main window's too.
    plat::Event posted;
    posted.type = plat::EventType::Posted;
    posted.message = kUpdateMessage;
    EXPECT_EQ(handleEvent(*a, posted), plat::Reply(0));
}

TEST_F(AppTest, DeferredSaveWaitsForTheLastStep) {
    start();
    // The file can exist only through a deferred save, since start() writes none. The second
    // request comes at 400 ms; nothing is saved at 800 ms, but it is at 1000 ms. The delay is
    // therefore over 400 and at most 600 ms, and a surviving first request would have fired by 800
    // ms.
    saveSoon(*a);
    advance(400ms);
    saveSoon(*a);
    advance(400ms);
    fk::fireDueTimers();
    EXPECT_FALSE(std::filesystem::exists(cfgFile())) << "the first request was replaced";
    advance(200ms);
    fk::fireDueTimers();
    EXPECT_TRUE(std::filesystem::exists(cfgFile()));
    EXPECT_FALSE(fk::timerArmed(a->main, kSaveTimer)) << "one save, then the timer is gone";
}

TEST_F(AppTest, ShellRestartAppliesTheLayerAgain) {
    start();
    a->trayShown = true;
    a->trayIcon = 5;
    fk::clearCalls();
    plat::Event e = mainEvent(*a, plat::EventType::Registered);
    e.message = a->msgTaskbarCreated;
    EXPECT_EQ(handleEvent(*a, e), plat::Reply(0));
    EXPECT_TRUE(a->trayShown) << "added again";
    EXPECT_NE(a->trayIcon, 5u) << "a new picture: the old one went with the old shell";
    EXPECT_EQ(callsStartingWith("destroyIcon"), 0);
    // One call for each default widget: a new shell needs the windows put in their layer again.
    EXPECT_EQ(callsStartingWith("setKeepAtBottom"), 6);
}

TEST_F(AppTest, ExitClosesEveryWidgetAndEndsTheLoop) {
    start();
    // This is the program's own exit, picked by its argument, not the C library's, so the test
    // goes on afterwards.
    exit(*a);
    EXPECT_TRUE(a->widgets.empty());
    EXPECT_EQ(fk::liveWindows(), 1);  // the main window goes with the process
    EXPECT_EQ(fk::liveSurfaces(), 0);
    EXPECT_TRUE(std::filesystem::exists(cfgFile()));
    // runLoop returns at once because exit has already asked for the quit; without that request
    // the loop would have no end.
    EXPECT_EQ(plat::runLoop(), 0);
}

TEST_F(AppTest, WholeRunEndsWithASave) {
    // A session end, then the quit that the system's loop would see.
    plat::Event end;
    end.type = plat::EventType::SessionEnding;
    // Both events are queued before the program starts, and the session end goes first because the
    // save must happen before the loop stops. No main window exists yet, so the event carries
    // window 0, which counts as the main window's.
    fk::post(end);
    plat::quit(0);
    // pelmarMain builds and ends its own app and the fixture's stays unused, so the result can be
    // checked only through the saved file.
    EXPECT_EQ(pelmarMain({}), 0);
    Config saved = LoadConfig(cfgFile());
    EXPECT_EQ(saved.Pieces->size(), 6u);
    EXPECT_TRUE(std::all_of(saved.Pieces->begin(), saved.Pieces->end(), [](const auto& p) { return p->Placed; }));
}
