// The settings window's events: the hand over controls, the title area as
// the part that moves the window, hover with mouse-leave tracking, presses
// that become commands when released over the same control, slider drags
// with the mouse captured, Escape, and DPI changes.
#include <algorithm>

#include "app/commands.h"
#include "app/settings.h"
#include "app/sliders.h"
#include "app/tray.h"

namespace {

using plat::EventType;
using plat::Reply;

constexpr std::string_view kDragId = "drag";  // the title area

bool isSlider(std::string_view id) { return id.starts_with("s:"); }

// The control under the point; the title area and empty space are none.
std::string hoverAt(const settingsWin& s, int32_t x, int32_t y) {
    const Hit* h = hitAt(s, x, y);
    return h && h->ID != kDragId ? h->ID : std::string();
}

// The end of a slider drag: the only point where a drag is saved. The tray
// picture follows the colours.
void finishSlider(app& a) {
    a.set->st.Active.clear();
    save(a);
    refreshTrayIcon(a);
    renderAll(a);
}

Reply onSetCursor(app&, settingsWin& s, plat::Event& e) {
    if (!hitAt(s, e.x, e.y)) return std::nullopt;
    plat::setCursor(plat::Cursor::Hand);
    return 1;
}

// Always answered: the window has no border to size it by, and moves only
// by its title area.
Reply onHitTest(app&, settingsWin& s, plat::Event& e) {
    const plat::IRect r = plat::windowRect(s.hwnd);
    const Hit* h = hitAt(s, e.x - r.left, e.y - r.top);
    return h && h->ID == kDragId ? plat::kHitCaption : plat::kHitClient;
}

Reply onKeyDown(app& a, settingsWin&, plat::Event& e) {
    if (e.key != plat::kKeyEscape) return std::nullopt;
    closeSettings(a);
    return 0;
}

Reply onMouseMove(app& a, settingsWin& s, plat::Event& e) {
    if (!s.tracking) {
        plat::trackMouseLeave(s.hwnd);
        s.tracking = true;
    }
    if (!s.st.Active.empty()) {
        setSlider(a, s.st.Active, e.x);
        return 0;
    }
    std::string hover = hoverAt(s, e.x, e.y);
    if (hover == s.st.Hover) return 0;
    s.st.Hover = std::move(hover);
    renderSettings(a);
    return 0;
}

Reply onMouseDown(app& a, settingsWin& s, plat::Event& e) {
    const Hit* h = hitAt(s, e.x, e.y);
    if (!h) return 0;
    if (!isSlider(h->ID)) {
        s.pressed = h->ID;
        return 0;
    }
    if (h->ID == "s:phue" && !selectedPiece(a)) return 0;
    s.st.Active = h->ID;  // `h` goes with the next render
    plat::setCapture(s.hwnd);
    setSlider(a, s.st.Active, e.x);
    return 0;
}

// A double-click on a control is a second press; one on the title area is
// the system's.
Reply onDoubleClick(app& a, settingsWin& s, plat::Event& e) {
    if (e.nonClient) return std::nullopt;
    return onMouseDown(a, s, e);
}

Reply onMouseUp(app& a, settingsWin& s, plat::Event& e) {
    if (!s.st.Active.empty()) {
        finishSlider(a);
        // Cleared first, so the capture-lost notice that follows finds no drag.
        plat::releaseCapture();
        return 0;
    }
    const Hit* h = hitAt(s, e.x, e.y);
    std::string id = std::move(s.pressed);
    s.pressed.clear();
    if (!h || id.empty() || h->ID != id) return 0;
    command(a, id);  // may close the window: `s` is not touched after
    return 0;
}

Reply onMouseLeave(app& a, settingsWin& s, plat::Event&) {
    s.tracking = false;
    if (s.st.Hover.empty() || !s.st.Active.empty()) return 0;
    s.st.Hover.clear();
    renderSettings(a);
    return 0;
}

// The capture was taken away during a drag (another window, a system
// dialog): the button-up will never come, so the drag ends here.
Reply onCaptureLost(app& a, settingsWin& s, plat::Event&) {
    if (!s.st.Active.empty()) finishSlider(a);
    return 0;
}

// Drawn again at the new scale where it stands; the suggested rectangle is
// not taken.
Reply onDpiChanged(app& a, settingsWin&, plat::Event&) {
    renderSettings(a);
    return 0;
}

struct settingsEntry {
    EventType type;
    Reply (*handle)(app&, settingsWin&, plat::Event&);
};
constexpr settingsEntry kSettingsEvents[] = {
    {EventType::SetCursor, onSetCursor},     {EventType::HitTest, onHitTest},
    {EventType::KeyDown, onKeyDown},         {EventType::MouseMove, onMouseMove},
    {EventType::MouseDown, onMouseDown},     {EventType::DoubleClick, onDoubleClick},
    {EventType::MouseUp, onMouseUp},         {EventType::MouseLeave, onMouseLeave},
    {EventType::CaptureLost, onCaptureLost}, {EventType::DpiChanged, onDpiChanged},
};

}  // namespace

const Hit* hitAt(const settingsWin& s, double x, double y) {
    for (auto it = s.hits.rbegin(); it != s.hits.rend(); ++it)
        if (it->Contains(x, y)) return &*it;
    return nullptr;
}

void setSlider(app& a, std::string_view id, double x) {
    if (!a.set) return;
    const std::vector<Hit>& hits = a.set->hits;
    auto h = std::find_if(hits.begin(), hits.end(), [&](const Hit& hit) { return hit.ID == id; });
    if (h == hits.end()) return;
    SliderSet(a.cfg, selectedPiece(a).get(), id, (x - h->T0) / (h->T1 - h->T0));
    renderAll(a);
}

Reply settingsProc(app& a, plat::Event& e) {
    if (!a.set) return std::nullopt;
    for (const settingsEntry& entry : kSettingsEvents)
        if (entry.type == e.type) return entry.handle(a, *a.set, e);
    return std::nullopt;
}
