// The notification-area icon through the XEmbed system-tray protocol, and
// icons as kept copies of their premultiplied RGBA images.
//
// trayAdd asks the owner of _NET_SYSTEM_TRAY_S<screen> to dock a small
// window of ours; with no owner there is no tray and nothing is made. The
// window takes the tray's visual when the tray asks for the 32-bit one we
// use, and is drawn over its parent's background otherwise (the background
// is read back after a clear, then the icon is blended over it). Its left
// and right releases arrive at the program as Tray events of the window
// that added the icon. The tip becomes the window's name, which trays show
// as its tool tip. A tray that goes away hands our window back to the root:
// it is hidden then, until the next tray's arrival makes the program add
// the icon again.
#include "platform/x11/x11.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>


namespace plat {

namespace {

struct IconImage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

struct TrayIcon {
    ::Window xw = 0;
    GC gc = nullptr;
    bool argb = false;
    IconImage image;
    int32_t width = 0, height = 0;  // the window's size, as the tray made it
};

std::map<Window, TrayIcon> g_icons;  // by the window that added the icon

// Whether the tray asks for the 32-bit visual our layered windows use.
bool trayWantsArgb(x11::State& s, ::Window manager) {
    if (!s.argb) return false;
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    bool same = false;
    if (XGetWindowProperty(s.dpy, manager, s.atom.trayVisual, 0, 1, False, XA_VISUALID, &type, &format, &n, &after,
                           &data) == Success &&
        data && n == 1)
        same = VisualID(*reinterpret_cast<const long*>(data)) == XVisualIDFromVisual(s.visual);
    if (data) XFree(data);
    return same;
}

// Blends the icon, scaled to fit and centred (nearest pixel), over the
// window's pixels, which hold the tray's background (or nothing with ARGB).
void draw(x11::State& s, TrayIcon& t) {
    if (t.width <= 0 || t.height <= 0 || t.image.rgba.empty()) return;
    XImage* img = nullptr;
    if (t.argb) {
        char* data = static_cast<char*>(std::calloc(size_t(t.width) * size_t(t.height), 4));
        img = data ? XCreateImage(s.dpy, s.visual, 32, ZPixmap, 0, data, unsigned(t.width), unsigned(t.height), 32, 0)
                   : nullptr;
        if (!img) std::free(data);
    } else {
        XClearWindow(s.dpy, t.xw);
        img = XGetImage(s.dpy, t.xw, 0, 0, unsigned(t.width), unsigned(t.height), AllPlanes, ZPixmap);
    }
    if (!img) return;
    if (img->bits_per_pixel == 32) {
        const IconImage& ic = t.image;
        const double k = std::min(double(t.width) / ic.width, double(t.height) / ic.height);
        const int32_t dw = std::max(1, int32_t(ic.width * k)), dh = std::max(1, int32_t(ic.height * k));
        const int32_t ox = (t.width - dw) / 2, oy = (t.height - dh) / 2;
        for (int32_t y = 0; y < dh; ++y) {
            const int32_t sy = std::min(ic.height - 1, int32_t(y / k));
            auto* row = reinterpret_cast<uint8_t*>(img->data + size_t(oy + y) * size_t(img->bytes_per_line));
            for (int32_t x = 0; x < dw; ++x) {
                const int32_t sx = std::min(ic.width - 1, int32_t(x / k));
                const uint8_t* p = ic.rgba.data() + (size_t(sy) * size_t(ic.width) + size_t(sx)) * 4;
                uint8_t* d = row + size_t(ox + x) * 4;
                const unsigned ia = 255u - p[3];
                // Premultiplied source over the destination, B, G, R, A bytes.
                d[0] = uint8_t(p[2] + (d[0] * ia + 127) / 255);
                d[1] = uint8_t(p[1] + (d[1] * ia + 127) / 255);
                d[2] = uint8_t(p[0] + (d[2] * ia + 127) / 255);
                d[3] = t.argb ? uint8_t(p[3] + (d[3] * ia + 127) / 255) : 0xFF;
            }
        }
        XPutImage(s.dpy, t.xw, t.gc, img, 0, 0, 0, 0, unsigned(t.width), unsigned(t.height));
    }
    XDestroyImage(img);
    XFlush(s.dpy);
}

void drop(x11::State* s, TrayIcon& t) {
    if (!s) return;
    if (t.gc) XFreeGC(s->dpy, t.gc);
    XDestroyWindow(s->dpy, t.xw);
    XFlush(s->dpy);
}

IconImage copyOf(Icon icon) {
    if (auto* ic = reinterpret_cast<const IconImage*>(icon)) return *ic;
    return {};
}

}  // namespace

namespace x11 {

bool trayEvent(const XEvent& ev) {
    for (auto& [owner, t] : g_icons) {
        if (t.xw != ev.xany.window) continue;
        State* s = state();
        if (!s) return true;
        switch (ev.type) {
        case Expose:
            if (ev.xexpose.count == 0) draw(*s, t);
            break;
        case ConfigureNotify:
            if (ev.xconfigure.width != t.width || ev.xconfigure.height != t.height) {
                t.width = ev.xconfigure.width;
                t.height = ev.xconfigure.height;
                draw(*s, t);
            }
            break;
        case ReparentNotify:
            // The tray went away and handed the window back.
            if (ev.xreparent.parent == s->root) XUnmapWindow(s->dpy, t.xw);
            break;
        case ButtonRelease:
            if (ev.xbutton.button == Button1 || ev.xbutton.button == Button3) {
                Event e;
                e.type = EventType::Tray;
                e.window = owner;
                e.message = ev.xbutton.button == Button1 ? kTrayLeftUp : kTrayRightUp;
                e.mods = modsOf(ev.xbutton.state);
                deliver(e);
            }
            break;
        default: break;
        }
        return true;
    }
    return false;
}

}  // namespace x11

int32_t smallIconSize() { return 24; }

Icon makeIcon(const uint8_t* rgba, int32_t width, int32_t height) {
    if (!rgba || width <= 0 || height <= 0) return 0;
    auto* ic = new IconImage{width, height, std::vector<uint8_t>(rgba, rgba + size_t(width) * size_t(height) * 4)};
    return reinterpret_cast<Icon>(ic);
}

void destroyIcon(Icon icon) { delete reinterpret_cast<IconImage*>(icon); }

bool trayAdd(Window w, Icon icon, std::string_view tip) {
    x11::State* s = x11::state();
    if (!s) return false;
    const ::Window manager = XGetSelectionOwner(s->dpy, s->atom.traySelection);
    if (!manager) return false;
    trayRemove(w);
    TrayIcon t;
    t.argb = trayWantsArgb(*s, manager);
    t.image = copyOf(icon);
    t.width = t.height = smallIconSize();
    XSetWindowAttributes a{};
    unsigned long mask = CWEventMask;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    if (t.argb) {
        a.colormap = s->colormap;
        a.border_pixel = 0;
        a.background_pixel = 0;
        mask |= CWColormap | CWBorderPixel | CWBackPixel;
        t.xw = XCreateWindow(s->dpy, s->root, 0, 0, unsigned(t.width), unsigned(t.height), 0, 32, InputOutput,
                             s->visual, mask, &a);
    } else {
        a.background_pixmap = ParentRelative;
        mask |= CWBackPixmap;
        t.xw = XCreateWindow(s->dpy, s->root, 0, 0, unsigned(t.width), unsigned(t.height), 0, CopyFromParent,
                             InputOutput, CopyFromParent, mask, &a);
    }
    if (!t.xw) return false;
    t.gc = XCreateGC(s->dpy, t.xw, 0, nullptr);
    // Trays size an embedded window by its hints; without them some give
    // it a single column of pixels.
    XSizeHints size{};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.base_width = t.width;
    size.min_height = size.base_height = t.height;
    XSetWMNormalHints(s->dpy, t.xw, &size);
    long info[2] = {0, 1};  // XEmbed version 0, mapped
    XChangeProperty(s->dpy, t.xw, s->atom.xembedInfo, s->atom.xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    const std::string name(tip);
    XChangeProperty(s->dpy, t.xw, s->atom.netWmName, s->atom.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = manager;
    ev.xclient.message_type = s->atom.trayOpcode;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = 0;  // SYSTEM_TRAY_REQUEST_DOCK
    ev.xclient.data.l[2] = long(t.xw);
    XSendEvent(s->dpy, manager, False, NoEventMask, &ev);
    XFlush(s->dpy);
    g_icons[w] = std::move(t);
    return true;
}

bool traySetIcon(Window w, Icon icon) {
    auto it = g_icons.find(w);
    x11::State* s = x11::state();
    if (it == g_icons.end() || !s) return false;
    it->second.image = copyOf(icon);
    draw(*s, it->second);
    return true;
}

bool traySetTip(Window w, std::string_view tip) {
    auto it = g_icons.find(w);
    x11::State* s = x11::state();
    if (it == g_icons.end() || !s) return false;
    const std::string name(tip);
    XChangeProperty(s->dpy, it->second.xw, s->atom.netWmName, s->atom.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
    XFlush(s->dpy);
    return true;
}

void trayRemove(Window w) {
    auto it = g_icons.find(w);
    if (it == g_icons.end()) return;
    drop(x11::state(), it->second);
    g_icons.erase(it);
}

}  // namespace plat
