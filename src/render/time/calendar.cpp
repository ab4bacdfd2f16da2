// The calendar face: month label, today's date and the month grid.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>

#include "core/num.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/piece/faces.h"
#include "render/piece/painters.h"
#include "render/time/time_faces.h"
#include "render/time/time_text.h"

namespace {

void todayValue(Canvas& c, const PTheme& th, const Civil& t, Rect v) {
    const std::string day = FormatInt(t.Day);
    // The day number may take at most 0.4 of the width as its target, leaving the rest for the
    // weekday and week lines beside it.
    const double size = fitSize(c, th.FValue, day, 0.4 * v.W, 1.1 * v.H, 44);
    const double mid = v.Y + v.H / 2;
    // valueText returns the width it drew, and the two small lines start 8 units past it, so they
    // move along between one-digit and two-digit days.
    const double dw = valueText(c, th, th.FValue, day, th.Text, size, v.X, mid + 0.36 * size, 0, 0);
    const double x = v.X + dw + 8;
    Text(c, th.FSub, upperText(weekdayName(t.Weekday)), th.Text2, 0, 11, x, mid - 1, 1);
    Text(c, th.FSub, "WEEK " + FormatInt(isoWeek(t)) + " \u00b7 DAY " + FormatInt(t.YearDay), th.Text3, 0, 10, x,
         mid + 13, 0.6);
}

// Today's cell: a filled block, a disc, a drawn circle or brackets by style.
// Returns the text and colour its number is written in.
std::pair<std::string, Color> markToday(Canvas& c, const PTheme& th, int day, double x, double y, double cw,
                                        double rh) {
    // The caller writes the returned text over the mark, so the colour must suit what was drawn:
    // the filled shapes come with a dark or style-specific ink, while the outline and the brackets
    // keep the normal text colour.
    const std::string num = FormatInt(day);
    if (isStyle(th, "hud") || isStyle(th, "liberty")) {
        c.RoundRect(th.A, x - cw / 2 + 2, y - rh / 2 + 1, cw - 4, rh - 2, 0);
        return {num, isStyle(th, "hud") ? hudInk : libertyInk};
    }
    if (isStyle(th, "term")) return {"[" + num + "]", th.Text};
    if (isStyle(th, "blueprint")) {
        // There are 29 points for 28 segments: the last lies a full turn from the first and closes
        // the ring.
        std::array<P, 29> ring;
        for (size_t i = 0; i < ring.size(); ++i) {
            const double a = 2 * std::numbers::pi * double(i) / 28;
            ring[i] = {x + 0.46 * rh * std::cos(a), y + 0.46 * rh * std::sin(a)};
        }
        c.Stroke(ring, Color{255, 255, 255, 242}, 1.2);
        return {num, th.Text};
    }
    c.Circle(th.A, x, y, 0.46 * rh);
    return {num, Color{12, 12, 16, 255}};
}

void monthGridAt(Canvas& c, const PTheme& th, const Civil& t, bool weekMon, Rect g) {
    static constexpr std::array<std::string_view, 7> sundayFirst = {"S", "M", "T", "W", "T", "F", "S"};
    static constexpr std::array<std::string_view, 7> mondayFirst = {"M", "T", "W", "T", "F", "S", "S"};
    const MonthGrid m = monthGrid(t, weekMon);
    const double cw = g.W / 7;
    // The header takes 16 units and the month's rows share the rest, capped at 0.95 of a column.
    // In a 140 by 136 rectangle with six rows, cw is 20 and the share is 20, so rh becomes 19.
    const double rh = std::min((g.H - 16) / m.rows, 0.95 * cw);
    const double ds = std::min(0.55 * rh, 13.0);
    const auto& initials = weekMon ? mondayFirst : sundayFirst;
    for (int col = 0; col < 7; ++col)
        Text(c, th.FSub, initials[size_t(col)], th.Text3, 1, 0.85 * ds, g.X + col * cw + cw / 2, g.Y + 10, 0.5);
    c.HLine(th.Grid, g.X, g.X + g.W, g.Y + 14);
    // The initials and the line are already drawn by now, so a very low rectangle still shows the
    // header. A negative row height would otherwise stack the rows upwards.
    if (rh <= 0) return;  // no room under the header

    // m.first is the column of the 1st, counted from whichever day starts the week. With Monday
    // first, a month that begins on a Sunday has m.first 6, and (6 + 1) % 7 turns it back into 0.
    const int firstWeekday = weekMon ? (m.first + 1) % 7 : m.first;  // 0 Sunday
    for (int day = 1; day <= m.days; ++day) {
        // Cells count from 0 across the rows, including the blanks before the 1st. With m.first 6,
        // day 1 is cell 6, the last column of row 0, and day 2 is cell 7, the first column of row
        // 1.
        const int cell = m.first + day - 1;
        const double x = g.X + (cell % 7) * cw + cw / 2;
        const double y = g.Y + 16 + (cell / 7) * rh + rh / 2;
        const int weekday = (firstWeekday + day - 1) % 7;
        std::string num = FormatInt(day);
        Color col = weekday == 0 || weekday == 6 ? th.Text3 : th.Text2;
        // Today's mark must be painted before the number, which is then written on top with the
        // replaced text and colour. This also overrides the dimmer weekend colour.
        if (day == t.Day) std::tie(num, col) = markToday(c, th, day, x, y, cw, rh);
        Text(c, th.FNum, num, col, 1, ds, x, y + 0.36 * ds, 0);
    }
}

}  // namespace

void drawCalendar(Canvas& c, const PTheme& th, const Data& d, Rect label, Rect value, Rect graph) {
    // The time is converted once, so the label, the value and the grid agree on the date within a
    // frame.
    const Civil t = d.Now.civil();
    if (!label.Empty()) {
        const std::string title = upperText(monthName(t.Month)) + " " + FormatInt(t.Year);
        // The week number moves to the label when there is no value to carry it.
        const std::string sub = value.Empty() ? "week " + FormatInt(isoWeek(t)) : "";
        drawLabel(c, th, title, sub, label);
    }
    if (!value.Empty()) todayValue(c, th, t, value);
    if (!graph.Empty()) monthGridAt(c, th, t, d.WeekMon, graph);
}
