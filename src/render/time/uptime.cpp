// The uptime face: time since boot and how far the day has gone.
#include "core/num.h"
#include "gfx/text/text.h"
#include "render/graphs/graphs.h"
#include "render/piece/faces.h"
#include "render/piece/painters.h"
#include "render/piece/series.h"
#include "render/time/time_faces.h"
#include "render/time/time_text.h"

series dayProgress(const Civil& t, Color accent) {
    series day;
    // A fraction from 0 to just under 1, with the seconds left out: 18:30 gives 18.5 / 24 = 0.771,
    // shown as 77 %.
    day.cur = (t.Hour + t.Minute / 60.0) / 24;
    day.hist = {day.cur};
    day.num = FormatFixed(100 * day.cur, 0);
    day.unit = "%";
    day.tag = "DAY";
    day.col = accent;
    return day;
}

// The three parts are drawn independently, and an empty rectangle leaves its part out.
void drawUptime(Canvas& c, const PTheme& th, const Data& d, Rect label, Rect value, Rect graph) {
    if (!label.Empty()) {
        // A boot time with both fields zero counts as unknown, and the label then goes without its
        // "since" text.
        const bool bootKnown = d.Boot.Unix != 0 || d.Boot.Nano != 0;
        const std::string sub = bootKnown ? sinceText(d.Boot.civil()) : "";
        drawLabel(c, th, "UPTIME", sub, label);
    }
    if (!value.Empty()) {
        const std::string text = FmtUptime(d.Uptime);
        const double size = fitSize(c, th.FValue, text, value.W, 1.1 * value.H, 40);
        valueText(c, th, th.FValue, text, th.Text, size, value.X, value.Y + value.H / 2 + 0.36 * size, 0, 0);
    }
    if (!graph.Empty()) {
        // The span below only points at this local, so it has to live until visLED returns.
        const series day = dayProgress(d.Now.civil(), th.A);
        visLED(c, th, std::span<const series>(&day, 1), graph);
    }
}
