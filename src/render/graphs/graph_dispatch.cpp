// drawVisual: the piece's visual id to one drawing routine.
#include <array>

#include "gfx/color/ptheme.h"
#include "render/dials/dials.h"
#include "render/graphs/graphs.h"

namespace {

using VisualFn = void (*)(Canvas&, const PTheme&, std::span<const series>, Rect);

struct VisualEntry {
    std::string_view id;
    VisualFn draw;
};

// "heat" also takes the no-value flag and is dispatched on its own; every
// id not listed, "line" included, draws the line graph.
constexpr std::array<VisualEntry, 7> visuals{{
    {"led", visLED},
    {"bars", visBars},
    {"pips", visPips},
    {"ring", visRing},
    {"tape", visTape},
    {"blocks", visBlocks},
    {"needle", visNeedle},
}};

bool isHistoryVisual(std::string_view id) { return id == "line" || id == "bars" || id == "blocks"; }

}  // namespace

void drawVisual(Canvas& c, const PTheme& th, std::string_view visual, std::span<const series> ser, bool noValue,
                Rect r) {
    if (ser.empty() || !(r.W > 1) || !(r.H > 1)) return;
    // Three or more histories would not read as one graph: stacked LED bars.
    std::string_view id = visual;
    if (ser.size() > 2 && isHistoryVisual(id)) id = "led";
    // The blueprint measures the history's 90 seconds under the graph.
    if (th.St.ID == "blueprint" && isHistoryVisual(id) && r.H > 40) {
        bpDimension(c, th, "90 s", r.X, r.X + r.W, r.Y + r.H - 4);
        r.H -= 13;
    }
    if (id == "heat") return visHeat(c, th, ser, noValue, r);
    for (const VisualEntry& v : visuals)
        if (v.id == id) return v.draw(c, th, ser, r);
    visLine(c, th, ser, r);
}
