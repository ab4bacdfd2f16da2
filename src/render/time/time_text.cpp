/*
 * Turns the calendar fields of a Civil into the strings and the month layout that the time faces
 * draw. The functions keep no state: the date builders look names up in two constant tables and
 * join them with padded numbers, and termClockText works on what clockTexts has made. Week numbers
 * and month rows are worked out from the weekday and the day of the year or month.
 */
#include "render/time/time_text.h"

#include <array>

#include "core/num.h"
#include "render/piece/faces.h"

namespace {

constexpr std::array<std::string_view, 12> months = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> weekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

// The width is a minimum: pad(7, 2) gives "07", while pad(123, 2) stays "123".
std::string pad(int v, size_t width) {
    std::string s = FormatInt(v);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// ISO weeks in a year: 53 when it begins on a Thursday, or on a Wednesday in
// a leap year.
int isoWeeksIn(int year) {
    // Day 0 of the count is a Thursday, so adding 4 gives the weekday; the further 7 keeps the sum
    // positive for earlier years, where % leaves a negative remainder.
    const int jan1 = int((DaysFromCivil(year, 1, 1) % 7 + 11) % 7);  // 0 Sunday
    return jan1 == 4 || (jan1 == 3 && leapYear(year)) ? 53 : 52;
}

std::string isoDate(const Civil& t) { return FormatInt(t.Year) + "-" + pad(t.Month, 2) + "-" + pad(t.Day, 2); }

}  // namespace

// Month 0 wraps to December and month 13 to January.
std::string_view monthName(int month) { return months[size_t((month - 1 + 12) % 12)]; }
std::string_view weekdayName(int weekday) { return weekdays[size_t((weekday % 7 + 7) % 7)]; }
std::string_view monthAbbr(int month) { return monthName(month).substr(0, 3); }
std::string_view weekdayAbbr(int weekday) { return weekdayName(weekday).substr(0, 3); }

ClockTexts clockTexts(const Civil& t, bool clock24) {
    ClockTexts out;
    out.secs = pad(t.Second, 2);
    if (clock24) {
        out.time = pad(t.Hour, 2) + ":" + pad(t.Minute, 2);
    } else {
        // Hours 0 and 12 both leave 0 here and are written as 12: 00:05 becomes 12:05 AM.
        const int h = t.Hour % 12;
        out.time = FormatInt(h == 0 ? 12 : h) + ":" + pad(t.Minute, 2);
        out.marker = t.Hour < 12 ? "AM" : "PM";
    }
    return out;
}

std::string termClockText(const ClockTexts& tx, bool secs) {
    return tx.time + (secs ? ":" + tx.secs : "") + lowerText(tx.marker);
}

int isoWeek(const Civil& t) {
    const int isoDay = (t.Weekday + 6) % 7 + 1;  // Monday 1 .. Sunday 7
    // YearDay counts from 1. Friday 1 January 2021 gives (1 - 5 + 10) / 7 = 0, so it belongs to
    // the last week of 2020, week 53. Tuesday 31 December 2024 gives 374 / 7 = 53, past that
    // year's 52 weeks, and becomes week 1.
    const int week = (t.YearDay - isoDay + 10) / 7;
    if (week < 1) return isoWeeksIn(t.Year - 1);
    if (week > isoWeeksIn(t.Year)) return 1;
    return week;
}

// An unknown style falls through to the weekday, month and day form. The galactic flag matters
// only to hud, where 2025 becomes 3311.
std::string dateLine(std::string_view style, const Civil& t, bool galactic) {
    const std::string weekday(weekdayName(t.Weekday));
    if (style == "hud")
        return upperText(pad(t.Day, 2) + " " + std::string(monthAbbr(t.Month)) + " " +
                         FormatInt(t.Year + (galactic ? 1286 : 0)) + "   " + weekday);
    if (style == "term") return lowerText(std::string(weekdayAbbr(t.Weekday))) + " " + isoDate(t);
    if (style == "liberty")
        return upperText("DAY " + pad(t.YearDay, 3) + "   \u00b7   " + std::string(weekdayAbbr(t.Weekday)) + " " +
                         pad(t.Day, 2) + " " + std::string(monthAbbr(t.Month)) + " " + FormatInt(t.Year));
    if (style == "blueprint") return "DATE " + isoDate(t) + " \u00b7 " + upperText(weekday);
    return upperText(weekday + " \u00b7 " + std::string(monthName(t.Month)) + " " + FormatInt(t.Day));
}

std::string shortHudDate(const Civil& t) {
    return upperText(std::string(weekdayAbbr(t.Weekday)) + " " + pad(t.Day, 2) + " " +
                     std::string(monthAbbr(t.Month)));
}

std::string sinceText(const Civil& boot) {
    return "since " + std::string(weekdayAbbr(boot.Weekday)) + " " + FormatInt(boot.Day) + " " +
           std::string(monthAbbr(boot.Month)) + " " + pad(boot.Hour, 2) + ":" + pad(boot.Minute, 2);
}

MonthGrid monthGrid(const Civil& t, bool weekMon) {
    MonthGrid g;
    // Steps back from the weekday of `t` to that of the 1st: Friday the 7th gives 5 - 6 = -1,
    // which the added 7 turns into 6, a Saturday.
    const int firstWeekday = ((t.Weekday - (t.Day - 1)) % 7 + 7) % 7;  // 0 Sunday
    g.first = weekMon ? (firstWeekday + 6) % 7 : firstWeekday;
    g.days = DaysInMonth(t.Year, t.Month);
    // Adding 6 rounds up to whole rows: first column 5 and 31 days give 42 / 7 = 6.
    g.rows = (g.first + g.days + 6) / 7;
    return g;
}
