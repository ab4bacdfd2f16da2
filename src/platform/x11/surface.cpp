// Layered surfaces: one XImage per window in the visual of layered windows
// (32-bit ARGB when the server has it), in shared memory when MIT-SHM
// works, else in the process's memory and sent with XPutImage. Shared
// memory is tried only on a local display, and never with PELMAR_NO_SHM
// set (for a server whose extension misbehaves, and to try the other road).
//
// The image's pixels are premultiplied B, G, R, A bytes, which is what the
// ARGB visual takes on a little-endian client; with the opaque fall-back
// visual the alpha byte is ignored, so the picture shows over black. The
// constant alpha is multiplied in while converting (exact, and needs no
// compositor). A frame identical to the last one put, with the same alpha,
// is not sent again; one that differs in part sends only the rows and
// columns that changed. A shared-memory put asks for a completion event and
// is not waited for: the next conversion into the same pixels first makes
// sure the server has read them, which at one frame a second it long has
// (the event, read by the loop, tells Xlib so); only when it has not does
// it wait for the server (XSync).
//
// Surface::handle points to a Shared record; the window that last showed
// it points back, so an Expose can put the image again.
#include "platform/bgra.h"
#include "platform/x11/x11.h"

#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace x11 {

struct Shared {
    XImage* img = nullptr;
    XShmSegmentInfo seg{};
    bool shm = false;
    bool presented = false;  // the pixels are on `window`, with `alpha`
    unsigned long putRequest = 0;  // the last shared-memory put's request number
    uint8_t alpha = 0;
    Window window = 0;
};

namespace {

bool g_attachFailed = false;

int onAttachError(Display*, XErrorEvent*) {
    g_attachFailed = true;
    return 0;
}

// Whether shared memory may be tried at all: the extension is there and
// the server runs on this machine (a remote display cannot see our memory).
bool shmUsable(State& s) {
    static const bool usable = [&] {
        if (std::getenv("PELMAR_NO_SHM")) return false;
        const char* name = DisplayString(s.dpy);
        const bool local = name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
        return local && XShmQueryExtension(s.dpy);
    }();
    return usable;
}

XImage* shmImage(State& s, Shared& d, int32_t width, int32_t height) {
    XImage* img = XShmCreateImage(s.dpy, s.visual, unsigned(s.depth), ZPixmap, nullptr, &d.seg, unsigned(width),
                                  unsigned(height));
    if (!img) return nullptr;
    d.seg.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (d.seg.shmid < 0) {
        XDestroyImage(img);
        return nullptr;
    }
    d.seg.shmaddr = img->data = static_cast<char*>(shmat(d.seg.shmid, nullptr, 0));
    d.seg.readOnly = False;
    bool ok = d.seg.shmaddr != reinterpret_cast<char*>(-1);
    if (ok) {
        // An attach the server refuses arrives as an error later: catch it
        // here with a handler of our own and a sync.
        g_attachFailed = false;
        XSync(s.dpy, False);
        auto old = XSetErrorHandler(onAttachError);
        XShmAttach(s.dpy, &d.seg);
        XSync(s.dpy, False);
        XSetErrorHandler(old);
        ok = !g_attachFailed;
        if (!ok) shmdt(d.seg.shmaddr);
    }
    // Marked for removal now: it goes when the last of us and the server detach.
    shmctl(d.seg.shmid, IPC_RMID, nullptr);
    if (!ok) {
        img->data = nullptr;
        XDestroyImage(img);
        return nullptr;
    }
    return img;
}

XImage* plainImage(State& s, int32_t width, int32_t height) {
    char* data = static_cast<char*>(std::calloc(size_t(width) * size_t(height), 4));
    if (!data) return nullptr;
    XImage* img =
        XCreateImage(s.dpy, s.visual, unsigned(s.depth), ZPixmap, 0, data, unsigned(width), unsigned(height), 32, 0);
    if (!img) std::free(data);
    return img;
}

// The pixel layout the conversion writes: four bytes a pixel, rows without
// padding, blue in the low byte.
bool bgraLayout(const XImage* img, int32_t width) {
    return img->bits_per_pixel == 32 && img->bytes_per_line == width * 4 && img->byte_order == LSBFirst &&
           img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 && img->blue_mask == 0xFF;
}

void put(State& s, Shared& d, Window w, const PixelRect& r) {
    if (!s.gc || r.empty()) return;
    const unsigned width = unsigned(r.right - r.left), height = unsigned(r.bottom - r.top);
    if (d.shm) {
        // The loop flushes before it sleeps: the puts of a tick go out together.
        d.putRequest = NextRequest(s.dpy);
        XShmPutImage(s.dpy, ::Window(w), s.gc, d.img, r.left, r.top, r.left, r.top, width, height, True);
    } else {
        XPutImage(s.dpy, ::Window(w), s.gc, d.img, r.left, r.top, r.left, r.top, width, height);
        XFlush(s.dpy);
    }
}

// The pixels must not change before the server has read them: it has once
// Xlib has seen anything it sent after the put, such as the put's
// completion event.
void waitUntilRead(State& s, const Shared& d) {
    if (d.shm && d.putRequest && XLastKnownRequestProcessed(s.dpy) < d.putRequest) XSync(s.dpy, False);
}

}  // namespace

void redraw(Window w) {
    State* s = state();
    WinState* ws = find(w);
    if (!s || !ws || !ws->surface || !ws->surface->presented) return;
    Shared& d = *ws->surface;
    put(*s, d, w, PixelRect{0, 0, d.img->width, d.img->height});
}

void detachSurface(Window w) {
    WinState* ws = find(w);
    if (ws && ws->surface) {
        ws->surface->window = 0;
        ws->surface->presented = false;
        ws->surface = nullptr;
    }
}

}  // namespace x11

bool ensureSurface(Surface& s, int32_t width, int32_t height) {
    if (s.handle && s.width == width && s.height == height) return true;
    freeSurface(s);
    x11::State* st = x11::state();
    if (!st || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    auto* d = new x11::Shared;
    if (x11::shmUsable(*st)) {
        d->img = x11::shmImage(*st, *d, width, height);
        d->shm = d->img != nullptr;
    }
    if (!d->img) d->img = x11::plainImage(*st, width, height);
    if (!d->img || !x11::bgraLayout(d->img, width)) {
        if (d->img) {
            if (d->shm) {
                XShmDetach(st->dpy, &d->seg);
                shmdt(d->seg.shmaddr);
                d->img->data = nullptr;
            }
            XDestroyImage(d->img);
        }
        delete d;
        return false;
    }
    s.handle = reinterpret_cast<uintptr_t>(d);
    s.width = width;
    s.height = height;
    s.bits = reinterpret_cast<uint8_t*>(d->img->data);
    return true;
}

void freeSurface(Surface& s) {
    if (auto* d = reinterpret_cast<x11::Shared*>(s.handle)) {
        if (x11::WinState* ws = x11::find(d->window); ws && ws->surface == d) ws->surface = nullptr;
        x11::State* st = x11::state();
        if (d->shm) {
            if (st) {
                XShmDetach(st->dpy, &d->seg);
                XSync(st->dpy, False);
            }
            shmdt(d->seg.shmaddr);
            d->img->data = nullptr;
        }
        XDestroyImage(d->img);  // frees plain pixel memory too
        delete d;
    }
    s = {};
}

void present(Window w, Surface& s, const uint8_t* rgba, int32_t width, int32_t height, uint8_t alpha,
             const Point* pos, const IRect* changed) {
    if (width <= 0 || height <= 0 || !rgba) return;
    x11::State* st = x11::state();
    x11::WinState* ws = x11::find(w);
    if (!st || !ws) return;
    const bool sameSize = s.handle && s.width == width && s.height == height;
    if (!ensureSurface(s, width, height)) return;
    auto* d = reinterpret_cast<x11::Shared*>(s.handle);
    x11::waitUntilRead(*st, *d);
    // The bits outside `changed` are the last image's only as converted for
    // this window at this alpha.
    const bool hinted = changed && sameSize && d->presented && d->alpha == alpha && ws->surface == d;
    const PixelRect within = hinted ? PixelRect{changed->left, changed->top, changed->right, changed->bottom}
                                    : PixelRect{};
    PixelRect dirty = convertChanged(s.bits, rgba, width, height, alpha, hinted ? &within : nullptr);

    const bool resized = ws->rect.width() != width || ws->rect.height() != height;
    if (resized) {
        // Place and size in one request: no frame shows one without the other.
        const Point at = pos ? *pos : Point{ws->rect.left, ws->rect.top};
        XMoveResizeWindow(st->dpy, ::Window(w), at.x, at.y, unsigned(width), unsigned(height));
        ws->rect = {at.x, at.y, at.x + width, at.y + height};
    } else if (pos) {
        moveWindow(w, *pos);
    }
    // Another surface showed on this window before: this one takes its place.
    if (ws->surface != d) {
        if (ws->surface) ws->surface->presented = false, ws->surface->window = 0;
        if (d->window && d->window != w) x11::detachSurface(d->window);
        ws->surface = d;
        d->window = w;
        d->presented = false;
    }
    const bool whole = resized || !d->presented || d->alpha != alpha;
    if (!whole && dirty.empty()) return;
    if (whole) dirty = {0, 0, width, height};
    d->presented = true;
    d->alpha = alpha;
    x11::put(*st, *d, w, dirty);
}

}  // namespace plat
