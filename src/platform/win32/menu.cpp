// Pop-up menus: built from the item list, tracked at a point and destroyed;
// the chosen id comes back from the call (no WM_COMMAND).
#include "platform/win32/win32.h"

namespace plat {

namespace {

void append(HMENU menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& it : items) {
        if (it.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING | (it.checked ? MF_CHECKED : 0) | (it.disabled ? MF_GRAYED : 0);
        const std::wstring text = win32::wide(it.text);
        if (!it.sub.empty()) {
            HMENU sub = CreatePopupMenu();
            append(sub, it.sub);
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else {
            AppendMenuW(menu, flags, it.id, text.c_str());
        }
    }
}

}  // namespace

uint32_t showMenu(Window owner, const std::vector<MenuItem>& items, Point at) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    append(menu, items);
    // A menu whose owner is not in the foreground would not close when the
    // user clicks elsewhere.
    SetForegroundWindow(win32::hwnd(owner));
    UINT id = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                  win32::hwnd(owner), nullptr));
    // Without a message to its owner after the menu closes, the next menu
    // opened from the tray can vanish at once (the owner never had a real
    // foreground turn).
    PostMessageW(win32::hwnd(owner), WM_NULL, 0, 0);
    // Sub-menus attached with MF_POPUP are destroyed with their parent.
    DestroyMenu(menu);
    return id;
}

}  // namespace plat
