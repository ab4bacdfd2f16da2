// A wall-clock instant with the UTC offset in effect at it, and its calendar
// fields. Renderers read these fields instead of the C library's locale- and
// time-zone-dependent calls, so a given instant draws the same everywhere.
#pragma once

#include <chrono>
#include <cstdint>

struct Civil {
    int Year = 1970, Month = 1, Day = 1;  // Month 1..12, Day 1..31
    int Hour = 0, Minute = 0, Second = 0;
    int Weekday = 4;  // 0 Sunday .. 6 Saturday
    int YearDay = 1;  // 1..366
};

struct LocalTime {
    int64_t Unix = 0;    // seconds since 1970-01-01 00:00 UTC
    int32_t Nano = 0;    // 0..999999999
    int32_t Offset = 0;  // seconds east of UTC

    Civil civil() const;
    // Builds the instant that shows the given calendar fields at `offset`.
    static LocalTime FromCivil(int year, int month, int day, int hour, int minute, int second,
                               int32_t nano, int32_t offset);
    // The instant with the given offset (the caller asks the system which
    // offset is in effect then).
    static LocalTime FromTimePoint(std::chrono::system_clock::time_point t, int32_t offset);
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);
int DaysInMonth(int year, int month);
