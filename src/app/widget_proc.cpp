// The events of a widget window. Widgets move by the program's own drag
// (the whole window is client area), never activate, and take their
// cursor from what lies under the pointer in edit mode.
#include <cmath>

#include "app/interaction.h"
#include "app/menu.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "core/catalogue.h"

namespace {

using plat::EventType;
using plat::Reply;

constexpr int kWidgetPage = 1;  // the settings page of the selected piece

// Outside edit mode a locked widget stays where it is.
bool pinned(const app& a) { return !a.edit && a.cfg.Locked; }

Reply onSetCursor(app& a, widget& w, plat::Event& e) {
    if (!a.edit) {
        if (a.cfg.Locked) return std::nullopt;
        plat::setCursor(plat::Cursor::Move);
        return 1;
    }
    const std::string hit = editHit(w, e.x, e.y);
    plat::setCursor(hit == "size" ? plat::Cursor::SizeNWSE : hit.empty() ? plat::Cursor::Move : plat::Cursor::Hand);
    return 1;
}

Reply onHitTest(app&, widget&, plat::Event&) { return plat::kHitClient; }

Reply onNonClientDown(app& a, widget& w, plat::Event&) {
    if (a.edit) select_(a, w.p->ID);
    return std::nullopt;
}

Reply onDoubleClick(app& a, widget& w, plat::Event&) {
    select_(a, w.p->ID);
    openSettings(a, kWidgetPage);
    return 0;
}

Reply onRightUp(app& a, widget& w, plat::Event&) {
    select_(a, w.p->ID);
    showMenu(a, &w);  // a command may remove the widget: `w` is not touched after
    return 0;
}

Reply onMouseMove(app& a, widget&, plat::Event&) {
    dragMove(a);
    return 0;
}

Reply onMouseDown(app& a, widget& w, plat::Event& e) {
    if (a.edit)
        select_(a, w.p->ID);
    else if (a.cfg.Locked)
        return 0;
    const std::string hit = a.edit ? editHit(w, e.x, e.y) : std::string();
    if (hit.starts_with("grip:")) {
        startDetach(a, w, std::string_view(hit).substr(5));
        return 0;
    }
    dragState d;
    d.src = w.p->ID;
    d.start = plat::cursorPos();
    if (hit == "size") {
        d.mode = dragState::Resize;
        const SizeWH size = layoutSize(*w.p, a.cfg);
        d.startW = size.W;
        d.startH = size.H;
    } else {
        d.mode = dragState::Move;
        const plat::IRect r = plat::windowRect(w.hwnd);
        d.origin = {r.left, r.top};
    }
    a.drag = d;
    plat::setCapture(w.hwnd);
    return 0;
}

// Releasing the capture ends the drag through CaptureLost.
Reply onMouseUp(app& a, widget&, plat::Event&) {
    if (a.drag.mode != dragState::None) plat::releaseCapture();
    return 0;
}

Reply onWheel(app& a, widget& w, plat::Event& e) {
    if (!(e.mods & plat::kModCtrl) || pinned(a)) return std::nullopt;
    setPieceSize(a, w, w.p->SizeFactor() * std::pow(1.05, e.wheel / 120.0));
    saveSoon(a);
    return 0;
}

Reply onCaptureLost(app& a, widget&, plat::Event&) {
    dragEnd(a);
    return 0;
}

// The system's own move loop, should it ever run for a widget.
Reply onMoving(app& a, widget& w, plat::Event& e) {
    snap(a, w, e.rect);
    return 1;
}

Reply onMoveEnded(app& a, widget& w, plat::Event&) {
    finishMove(a, w);
    return 0;
}

Reply onDpiChanged(app& a, widget& w, plat::Event&) {
    render(a, w, nullptr);
    return 0;
}

struct widgetEntry {
    EventType type;
    Reply (*handle)(app&, widget&, plat::Event&);
};
constexpr widgetEntry kWidgetEvents[] = {
    {EventType::SetCursor, onSetCursor},     {EventType::HitTest, onHitTest},
    {EventType::NonClientDown, onNonClientDown}, {EventType::DoubleClick, onDoubleClick},
    {EventType::RightUp, onRightUp},         {EventType::MouseMove, onMouseMove},
    {EventType::MouseDown, onMouseDown},     {EventType::MouseUp, onMouseUp},
    {EventType::Wheel, onWheel},             {EventType::CaptureLost, onCaptureLost},
    {EventType::Moving, onMoving},           {EventType::MoveEnded, onMoveEnded},
    {EventType::DpiChanged, onDpiChanged},
};

}  // namespace

Reply widgetProc(app& a, widget& w, plat::Event& e) {
    for (const widgetEntry& entry : kWidgetEvents)
        if (entry.type == e.type) return entry.handle(a, w, e);
    return std::nullopt;
}
