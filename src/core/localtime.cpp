/*
 * Converts between calendar dates, day counts and instants by integer arithmetic alone. An instant
 * is held in UTC beside its offset: FromCivil subtracts the offset, and civil adds it back before
 * splitting the sum into days and seconds. Divisions round down where a value can be negative, so
 * dates before 1970 work like later ones.
 */
#include "core/localtime.h"

// Era-based conversion: a 400-year era has a fixed 146097 days, and counting
// years from March puts the leap day at the end of the year.
int64_t DaysFromCivil(int year, int month, int day) {
    int64_t y = int64_t(year) - (month <= 2);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;  // March = 0
    // The term (153 * mp + 2) / 5 is the number of days before month mp, counted from March: 31
    // for April, 61 for May.
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[(month - 1) % 12];
}

// Rounds toward minus infinity: -1 / 86400 gives -1, so one second before 1970 falls on 31
// December at 23:59:59.
static int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

Civil LocalTime::civil() const {
    int64_t local = Unix + Offset;
    int64_t days = floorDiv(local, 86400);
    int64_t secs = local - days * 86400;
    Civil c;
    CivilFromDays(days, c.Year, c.Month, c.Day);
    c.Hour = int(secs / 3600);
    c.Minute = int(secs / 60 % 60);
    c.Second = int(secs % 60);
    // The remainder can be as low as -6; 11 is 4 for Thursday plus 7 to keep the sum positive.
    c.Weekday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    c.YearDay = int(days - DaysFromCivil(c.Year, 1, 1) + 1);
    return c;
}

LocalTime LocalTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                               int32_t nano, int32_t offset) {
    LocalTime t;
    t.Unix = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    t.Nano = nano;
    t.Offset = offset;
    return t;
}

LocalTime LocalTime::FromTimePoint(std::chrono::system_clock::time_point t, int32_t offset) {
    using namespace std::chrono;
    // Rounding down keeps Nano from going negative before 1970: -0.25 s becomes second -1 and
    // 750000000 ns.
    const auto secs = floor<seconds>(t);
    return {secs.time_since_epoch().count(), int32_t(duration_cast<nanoseconds>(t - secs).count()), offset};
}
