// The SYSTEM page: window behaviour, clock, network and start-up.
#include "core/num.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"
#include "render/settings/settings_builder.h"

namespace {

// A name's position is its layer number. layerRow compares it with cfg.Layer and puts it in the
// hit id, so "On top" is "z:2", and reordering the names would change what each number selects.
constexpr std::string_view layerNames[] = {"Desktop", "Normal", "On top"};

}  // namespace

// "Layer" with a segmented control of the three window layers.
void sp::layerRow() {
    Text(c, fonts.Regular, "Layer", th.Text, 0, 12.5, left, y + 21, 0);
    double widths[std::size(layerNames)];
    double total = 0;
    // The widths are summed before anything is drawn because the control is aligned to the right.
    // Each segment is its text plus 20 units. With a total of 150 the track spans 266 to 420 and
    // the segments 268 to 418, which leaves a 2-unit rim at both ends.
    for (size_t j = 0; j < std::size(layerNames); ++j) total += widths[j] = Measure(c, fonts.Regular, layerNames[j], 11.5, 0) + 20;
    c.RoundRect({255, 255, 255, 17}, 416 - total, y + 4, total + 4, 26, 13);
    double x = 418 - total;
    for (size_t j = 0; j < std::size(layerNames); ++j) {
        const std::string id = "z:" + FormatInt(int64_t(j));
        const double w = widths[j];
        // A stored value outside 0 to 2 matches no segment, so none is drawn as selected.
        const bool selected = cfg.Layer == int64_t(j);
        if (selected) c.RoundRect(th.Accent, x, y + 6, w, 22, 11);
        else if (hot(id)) c.RoundRect({255, 255, 255, 20}, x, y + 6, w, 22, 11);
        Text(c, fonts.Regular, layerNames[j], selected ? ink : th.Text2, 1, 11.5, x + w / 2, y + 21.5, 0);
        hit(id, x, y + 4, x + w, y + 30);
        x += w;
    }
    y += 40;
}

// "Adapter" with the chosen network adapter; a click moves on to the next one.
void sp::adapterRow() {
    if (hot("adapter")) rowHighlight();
    Text(c, fonts.Regular, "Adapter", th.Text, 0, 12.5, left, y + 19.5, 0);
    const P chevron[] = {{414, y + 10.5}, {418.5, y + 15}, {414, y + 19.5}};
    c.Stroke(chevron, th.Text2, 1.5);
    // Cut to 170 units and right-aligned at 408, the adapter name starts no further left than 238
    // and stays clear of the chevron.
    Text(c, fonts.Regular, Ellipsize(c, fonts.Regular, st.AdapterLabel, 12, 170), th.Text2, 2, 12, 408, y + 19.5, 0);
    hit("adapter", 10, y, width - 10, y + 30);
    y += 34;
}

// Rows are placed by the running y, which layerRow and adapterRow advance by 40 and 34, so the
// order of calls is the order on the page. Settings stored as a negative, such as HideTray and
// SpotterOff, are inverted so that the switch reads as on when the feature is on.
void sp::tabSystem() {
    section("LAYOUT");
    toggle("t:tray", "Show tray icon", !cfg.HideTray);
    if (cfg.HideTray) note("To get back here: right-click a widget, or run Pelmar.exe again.");
    toggle("t:lock", "Lock positions", cfg.Locked);
    toggle("t:through", "Click-through when locked", cfg.ClickThrough, cfg.Locked);
    layerRow();

    section("CLOCK");
    toggle("t:clock24", "24-hour clock", cfg.Clock24);
    toggle("t:secs", "Show seconds", cfg.ShowSeconds);
    toggle("t:galactic", "Galactic year (Cockpit HUD)", cfg.Galactic);
    toggle("t:weekmon", "Calendar weeks start Monday", cfg.WeekMon);

    section("NETWORK");
    toggle("t:bits", "Speeds in bits", cfg.NetBits);
    toggle("t:spotter", "Flag telemetry & trackers on the map", !cfg.SpotterOff);
    adapterRow();
    if (!cfg.SpotterOff) {
        buttons({{"watchlist", "Edit watchlist"}, {"openlog", "Open flagged log"}}, false);
        y += 6;
    }

    section("STARTUP");
    toggle("t:startup", "Start with " + st.SessionName, st.StartWithWin);
}
