/*
 * Routes platform events to their handlers. handleEvent chooses by window: main, settings or
 * widget. For the main window, mainProc then chooses by event type from a table. A handler returns
 * a value once it has dealt with the event and nullopt to leave it to the system.
 */
#include "app/main_events.h"

#include "app/interaction.h"
#include "app/menu.h"
#include "app/settings.h"
#include "app/tray.h"
#include "app/widgets.h"

namespace {

using plat::EventType;
using plat::Reply;

// Timer 3 is one-shot: the save after the last zoom step.
void deferredSave(app& a) {
    // Stopped first, so that one zoom leads to one save.
    plat::killTimer(a.main, kSaveTimer);
    save(a);
}

struct timerEntry {
    int32_t id;
    void (*run)(app&);
};
constexpr timerEntry kTimers[] = {
    {kTickTimer, tick},
    {kAnimTimer, animTick},
    {kSaveTimer, deferredSave},
};

Reply onTimer(app& a, plat::Event& e) {
    for (const timerEntry& t : kTimers) {
        if (t.id != e.timer) continue;
        t.run(a);
        return 0;
    }
    return std::nullopt;
}

Reply onPosted(app& a, plat::Event& e) {
    if (e.message != kUpdateMessage) return std::nullopt;
    onUpdateMsg(a);
    return 0;
}

// Left click toggles the settings window, right click opens the menu.
Reply onTray(app& a, plat::Event& e) {
    if (e.message == plat::kTrayLeftUp) {
        if (settingsOpen(a))
            closeSettings(a);
        else
            openSettings(a, a.settab);
    } else if (e.message == plat::kTrayRightUp) {
        showMenu(a, nullptr);
    }
    return 0;
}

Reply onRegistered(app& a, plat::Event& e) {
    // Registering a message can fail and give 0, so 0 must not be compared with the stored ids.
    if (e.message == 0) return std::nullopt;
    if (e.message == a.msgShowSettings) {
        openSettings(a, a.settab);
        return 0;
    }
    if (e.message == a.msgTaskbarCreated) {
        // The shell restarted: the old icon went with it.
        a.trayShown = false;
        // Cleared before addTray, so that the lost icon is not taken for one still on show.
        a.trayIcon = 0;
        addTray(a);
        applyBehavior(a);
        return 0;
    }
    return std::nullopt;
}

Reply onSessionEnding(app& a, plat::Event&) {
    // Saved before answering, since the process may be ended afterwards.
    save(a);
    return 1;  // the session may end
}

struct mainEntry {
    EventType type;
    Reply (*handle)(app&, plat::Event&);
};
constexpr mainEntry kMainEvents[] = {
    {EventType::Timer, onTimer},
    {EventType::Posted, onPosted},
    {EventType::Tray, onTray},
    {EventType::Registered, onRegistered},
    {EventType::SessionEnding, onSessionEnding},
};

}  // namespace

Reply mainProc(app& a, plat::Event& e) {
    for (const mainEntry& m : kMainEvents)
        if (m.type == e.type) return m.handle(a, e);
    return std::nullopt;
}

Reply handleEvent(app& a, plat::Event& e) {
    // Events that belong to no window are treated as the main window's.
    if (e.window == 0 || e.window == a.main) return mainProc(a, e);
    if (a.set && e.window == a.set->hwnd) return settingsProc(a, e);
    for (auto& [id, w] : a.widgets)
        if (w.hwnd == e.window) return widgetProc(a, w, e);
    // The loop above returns straight from widgetProc, which may destroy the widget or change the
    // map; walking on would not be valid.
    return std::nullopt;
}
