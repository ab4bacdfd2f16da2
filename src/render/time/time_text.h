// The texts of the clock, calendar and uptime faces, in English whatever the
// machine's locale, from the calendar fields of LocalTime.
#pragma once

#include <string>
#include <string_view>

#include "core/localtime.h"

// "January" .. "December" by month 1..12; "Sunday" .. "Saturday" by weekday
// 0..6. Abbreviations are their first three letters.
std::string_view monthName(int month);
std::string_view weekdayName(int weekday);
std::string_view monthAbbr(int month);
std::string_view weekdayAbbr(int weekday);

struct ClockTexts {
    std::string time;    // "09:05" (24-hour) or "9:05"
    std::string marker;  // "AM" or "PM" on the 12-hour clock, else empty
    std::string secs;    // "04"
};
ClockTexts clockTexts(const Civil& t, bool clock24);
// The term style writes the time as one run: the seconds (when shown) and
// the marker in lower case appended, as "1:07:09pm".
std::string termClockText(const ClockTexts& tx, bool secs);

// The ISO 8601 week number (1..53): weeks start on Monday and week 1 holds
// the year's first Thursday, whatever the calendar's own week start.
int isoWeek(const Civil& t);

// The clock's date line in the given style ("FRIDAY · MARCH 7" by default).
std::string dateLine(std::string_view style, const Civil& t, bool galactic);
// The hud date line's short form above a dial: "FRI 07 MAR".
std::string shortHudDate(const Civil& t);

// "since Fri 7 Mar 09:05"
std::string sinceText(const Civil& boot);

// The month of `t` as calendar rows: the column of its first day (Sunday or
// Monday first), its day count and the rows they need.
struct MonthGrid {
    int first = 0, days = 0, rows = 0;
};
MonthGrid monthGrid(const Civil& t, bool weekMon);
