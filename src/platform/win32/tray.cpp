// The notification-area icon (one per window, id 1, callback WM_APP + 1)
// and icons made from premultiplied RGBA images.
#include "platform/win32/win32.h"

#include <shellapi.h>

#include <algorithm>

namespace plat {

namespace {

// The shell tells the record's version by its size: this is the full one.
static_assert(sizeof(NOTIFYICONDATAW) == 976);

NOTIFYICONDATAW record(Window w) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = win32::hwnd(w);
    nid.uID = 1;
    return nid;
}

// The tip, cut to 126 units; the rest of the field stays zero.
void setTip(NOTIFYICONDATAW& nid, std::string_view tip) {
    std::wstring w = win32::wide(tip);
    constexpr size_t cap = 126;
    static_assert(cap < sizeof nid.szTip / sizeof nid.szTip[0]);
    if (w.size() > cap) w.resize(cap);
    std::copy(w.begin(), w.end(), nid.szTip);
    nid.szTip[w.size()] = L'\0';
}

}  // namespace

int32_t smallIconSize() { return GetSystemMetrics(SM_CXSMICON); }

Icon makeIcon(const uint8_t* rgba, int32_t width, int32_t height) {
    if (!rgba || width <= 0 || height <= 0) return 0;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color || !bits) {
        if (color) DeleteObject(color);
        return 0;
    }
    // Icons take straight (not premultiplied) alpha, in B, G, R, A order.
    auto* dst = static_cast<uint8_t*>(bits);
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* s = rgba + i * 4;
        uint8_t* d = dst + i * 4;
        const unsigned a = s[3];
        for (int c = 0; c < 3; ++c) d[2 - c] = a ? uint8_t(std::min(255u, s[c] * 255u / a)) : 0;
        d[3] = uint8_t(a);
    }
    // With a 32-bit colour bitmap the alpha decides; the mask is all zero.
    std::vector<uint8_t> maskBits(size_t((width + 15) / 16 * 2) * size_t(height), 0);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, maskBits.data());
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmMask = mask;
    ii.hbmColor = color;
    HICON icon = mask ? CreateIconIndirect(&ii) : nullptr;
    if (mask) DeleteObject(mask);
    DeleteObject(color);
    return reinterpret_cast<Icon>(icon);
}

void destroyIcon(Icon icon) {
    if (icon) DestroyIcon(reinterpret_cast<HICON>(icon));
}

bool trayAdd(Window w, Icon icon, std::string_view tip) {
    NOTIFYICONDATAW nid = record(w);
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = win32::kTrayMessage;
    nid.hIcon = reinterpret_cast<HICON>(icon);
    setTip(nid, tip);
    return Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
}

bool traySetIcon(Window w, Icon icon) {
    NOTIFYICONDATAW nid = record(w);
    nid.uFlags = NIF_ICON;
    nid.hIcon = reinterpret_cast<HICON>(icon);
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

bool traySetTip(Window w, std::string_view tip) {
    NOTIFYICONDATAW nid = record(w);
    nid.uFlags = NIF_TIP;
    setTip(nid, tip);
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

void trayRemove(Window w) {
    NOTIFYICONDATAW nid = record(w);
    Shell_NotifyIconW(NIM_DELETE, &nid);
}

}  // namespace plat
