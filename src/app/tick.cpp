/*
 * Runs the periodic refresh: one sample feeds the histories, then the derived data, then the
 * widgets, and the timer is set again at the end. Coverage is worked out before the drawing loop
 * because that loop skips covered widgets.
 */
#include "app/app.h"
#include "app/tray.h"

namespace {

// Only real readings enter a history: a negative value is "not available"
// and NaN fails the comparison too.
void appendReading(Hist& h, double v) {
    if (v >= 0) h.append(v);
}

// The widgets a resize or detach drag is redrawing itself.
bool drawnByDrag(const dragState& drag, int64_t id) {
    return (drag.mode == dragState::Resize || drag.mode == dragState::Detach) && (id == drag.src || id == drag.tgt);
}

}  // namespace

void tick(app& a) {
    a.last = a.mon.sample(a.cfg.Adapter);
    const sample& s = a.last;
    appendReading(a.cpu, s.CPU);
    appendReading(a.ram, s.RAM);
    appendReading(a.gpu, s.GPU);
    appendReading(a.down, s.Down);
    appendReading(a.up, s.Up);
    appendReading(a.diskR, s.DiskR);
    appendReading(a.diskW, s.DiskW);

    if (has(a, "ping")) {
        a.ping.start(a.cfg.PingHost);
        pingReading r = a.ping.read();
        if (r.ok) {
            // A lan of -2 adds nothing; other negative values do go in, unlike through
            // appendReading.
            if (r.lan != -2) a.pingL.append(r.lan);
            a.pingN.append(r.wan);  // -1 keeps a lost probe visible
        }
    }

    buildData(a);
    markCovered(a);
    for (auto& [id, w] : a.widgets)
        if (!drawnByDrag(a.drag, id) && !w.covered) render(a, w, nullptr);

    updateTrayTip(a);
    syncAnim(a);
    scheduleTick(a);
}

void markCovered(app& a) {
    const std::optional<plat::IRect> cover = plat::fullScreenArea();
    for (auto& [id, w] : a.widgets) {
        if (!cover || a.cfg.Layer == 2) {
            w.covered = false;
            continue;
        }
        const plat::IRect r = plat::windowRect(w.hwnd);
        // The centre decides, so a widget straddling the edge counts as covered only when its
        // middle is inside.
        w.covered = cover->contains({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
}

uint32_t tickDelayMs(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    int64_t ns = duration_cast<nanoseconds>(t.time_since_epoch()).count() % 1'000'000'000;
    if (ns < 0) ns += 1'000'000'000;
    // The remainder is 0 to 999 ms, so the delay is 9 to 1008 ms and ends about 8 ms into the next
    // second: at .250 it is 758.
    return uint32_t(1008 - ns / 1'000'000);
}

void scheduleTick(app& a) { plat::setTimer(a.main, kTickTimer, tickDelayMs(plat::now())); }
