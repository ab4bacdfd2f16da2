// The data file reader. Every field has its own small reader; the table
// maps keys to them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/data_set/data_set.h"
#include "core/json_read.h"
#include "core/localtime.h"

namespace {

Error wrong(std::string_view key, std::string_view expected) {
    return {"\"" + std::string(key) + "\": expected " + std::string(expected)};
}

Error readBool(const Json& v, std::string_view key, bool& out) {
    if (!v.is_boolean()) return wrong(key, "true or false");
    out = v.get<bool>();
    return {};
}

Error readText(const Json& v, std::string_view key, std::string& out) {
    if (!v.is_string()) return wrong(key, "a string");
    out = v.get<std::string>();
    return {};
}

Error readNumber(const Json& v, std::string_view key, double& out) {
    if (!v.is_number()) return wrong(key, "a number");
    out = v.get<double>();
    return {};
}

// A number written with a fraction ("500000000000.0", "1e3") whose value is
// whole and below 2^53, where every whole number is exact as a double: it
// reads as the whole number it spells. Larger ones may already have been
// rounded to a neighbour, so they must be written as integers.
std::optional<double> wholeFloat(const Json& v) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (!v.is_number_float()) return std::nullopt;
    const double d = v.get<double>();
    if (!(std::fabs(d) < kExact) || d != std::trunc(d)) return std::nullopt;
    return d;
}

Error readInt(const Json& v, std::string_view key, int& out) {
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(hi)) {
        out = int(v.get<uint64_t>());
    } else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= lo && v.get<int64_t>() <= hi) {
        out = int(v.get<int64_t>());
    } else if (std::optional<double> d = wholeFloat(v); d && *d >= lo && *d <= hi) {
        out = int(*d);
    } else {
        return wrong(key, "a whole number");
    }
    return {};
}

Error readBytes(const Json& v, std::string_view key, uint64_t& out) {
    if (v.is_number_unsigned()) {
        out = v.get<uint64_t>();
    } else if (std::optional<double> d = wholeFloat(v); d && *d >= 0) {
        out = uint64_t(*d);
    } else {
        return wrong(key, "a whole number of bytes, 0 or more");
    }
    return {};
}

Error readHist(const Json& v, std::string_view key, Hist& out) {
    if (!v.is_array()) return wrong(key, "an array of numbers");
    out.V.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return wrong(std::string(key) + "[" + std::to_string(i) + "]", "a number");
        out.append(v[i].get<double>());
    }
    return {};
}

// The UTC offset in `zone` of a wall-clock reading, given as its fields
// counted in seconds since 1970 as if at UTC. The zone is asked at the
// instant the reading would be at the offset in effect at `civil` itself;
// only near a change of offset can that differ, and asking once more at the
// instant found settles it.
int32_t localOffset(int64_t civil, const UtcOffsetAt& zone) {
    using namespace std::chrono;
    // The clock counts nanoseconds in 64 bits, about 292 years either side of
    // 1970: a reading beyond that takes the offset of the clock's last instant.
    static constexpr int64_t lo = duration_cast<seconds>(system_clock::duration::min()).count() + 1;
    static constexpr int64_t hi = duration_cast<seconds>(system_clock::duration::max()).count() - 1;
    const auto at = [](int64_t unix) { return system_clock::time_point(seconds(std::clamp(unix, lo, hi))); };
    const int32_t first = zone(at(civil));
    return zone(at(civil - first));
}

// Digits [from, from + n) of s as a number; false when they are not all digits.
bool digits(std::string_view s, size_t from, size_t n, int& out) {
    if (from + n > s.size()) return false;
    out = 0;
    for (size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SS[.fraction][Z|+HH:MM|-HH:MM]"; without an offset the
// time is the machine's local time, with the offset `zone` says is in effect then.
bool parseTime(std::string_view s, const UtcOffsetAt& zone, LocalTime& out) {
    int y, mo, d, h, mi, sec;
    if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || s[10] != 'T' || !digits(s, 11, 2, h) || s[13] != ':' || !digits(s, 14, 2, mi) ||
        s[16] != ':' || !digits(s, 17, 2, sec))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59) return false;
    size_t i = 19;
    int32_t nano = 0;
    if (i < s.size() && s[i] == '.') {
        size_t n = 0;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++n)
            if (n < 9) nano = nano * 10 + (s[i] - '0');
        if (n == 0) return false;
        for (; n < 9; ++n) nano *= 10;
    }
    int32_t offset = 0;
    if (i == s.size()) {
        offset = localOffset(LocalTime::FromCivil(y, mo, d, h, mi, sec, 0, 0).Unix, zone);
    } else if (s[i] == 'Z') {
        ++i;
    } else if (s[i] == '+' || s[i] == '-') {
        int oh, om;
        if (!digits(s, i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(s, i + 4, 2, om) ||
            oh > 18 || om > 59)
            return false;
        offset = (s[i] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        i += 6;
    } else {
        return false;
    }
    if (i != s.size()) return false;
    out = LocalTime::FromCivil(y, mo, d, h, mi, sec, nano, offset);
    return true;
}

Error readTime(const Json& v, std::string_view key, const UtcOffsetAt& zone, LocalTime& out) {
    if (!v.is_string() || !parseTime(v.get_ref<const std::string&>(), zone, out))
        return wrong(key, "a time like \"2026-03-14T15:09:26.5+01:00\" or, in local time, \"2026-03-14T15:09:26.5\"");
    return {};
}

Error readPoint(const Json& v, std::string_view key, GeoPoint& out) {
    if (!v.is_object()) return wrong(key, "a point {lat, lon, label, count, fresh, flag, host, proc}");
    for (const auto& [k, e] : v.items()) {
        const std::string name = std::string(key) + "." + k;
        Error err;
        if (k == "lat") err = readNumber(e, name, out.Lat);
        else if (k == "lon") err = readNumber(e, name, out.Lon);
        else if (k == "label") err = readText(e, name, out.Label);
        else if (k == "count") err = readInt(e, name, out.Count);
        else if (k == "fresh") err = readNumber(e, name, out.Fresh);
        else if (k == "flag") err = readText(e, name, out.Flag);
        else if (k == "host") err = readText(e, name, out.Host);
        else if (k == "proc") err = readText(e, name, out.Proc);
        else err = {"unknown key \"" + name + "\""};
        if (err) return err;
    }
    return {};
}

Error readDrive(const Json& v, std::string_view key, DriveInfo& out) {
    if (!v.is_object()) return wrong(key, "a drive {letter, label, total, free}");
    for (const auto& [k, e] : v.items()) {
        const std::string name = std::string(key) + "." + k;
        Error err;
        if (k == "letter") err = readText(e, name, out.Letter);
        else if (k == "label") err = readText(e, name, out.Label);
        else if (k == "total") err = readBytes(e, name, out.Total);
        else if (k == "free") err = readBytes(e, name, out.Free);
        else err = {"unknown key \"" + name + "\""};
        if (err) return err;
    }
    return {};
}

template <class T, class Read>
Error readList(const Json& v, std::string_view key, std::vector<T>& out, Read read) {
    if (!v.is_array()) return wrong(key, "an array");
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        out.emplace_back();
        if (Error err = read(v[i], std::string(key) + "[" + std::to_string(i) + "]", out.back())) return err;
    }
    return {};
}

Error readUptime(const Json& v, std::string_view key, std::chrono::milliseconds& out) {
    // Up to a thousand years, to stay far from the milliseconds' range.
    if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() < 3.2e10))
        return wrong(key, "seconds, 0 or more");
    out = std::chrono::milliseconds(std::llround(v.get<double>() * 1000));
    return {};
}

// What the field readers write into, and the time zone of local times.
struct Target {
    DataSet& s;
    const UtcOffsetAt& zone;
};

using Reader = Error (*)(const Json&, std::string_view, Target&);

struct Field {
    std::string_view Key;
    Reader Read;
};

#define FIELD(key, reader, member) \
    {key, [](const Json& v, std::string_view k, Target& t) { DataSet& s = t.s; return reader(v, k, member); }}
#define TIME_FIELD(key, member) \
    {key, [](const Json& v, std::string_view k, Target& t) { return readTime(v, k, t.zone, t.s.member); }}

const Field fields[] = {
    TIME_FIELD("now", D.Now),
    FIELD("clock24", readBool, s.D.Clock24),
    FIELD("secs", readBool, s.D.Secs),
    FIELD("net_bits", readBool, s.D.NetBits),
    FIELD("galactic", readBool, s.D.Galactic),
    FIELD("week_mon", readBool, s.D.WeekMon),
    FIELD("cpu", readHist, s.CPU),
    FIELD("ram", readHist, s.RAM),
    FIELD("gpu", readHist, s.GPU),
    FIELD("down", readHist, s.Down),
    FIELD("up", readHist, s.Up),
    FIELD("disk_r", readHist, s.DiskR),
    FIELD("disk_w", readHist, s.DiskW),
    FIELD("ping_lan", readHist, s.PingLAN),
    FIELD("ping_net", readHist, s.PingNet),
    FIELD("cpu_name", readText, s.D.CPUName),
    FIELD("ram_sub", readText, s.D.RAMSub),
    FIELD("gpu_sub", readText, s.D.GPUSub),
    FIELD("net_sub", readText, s.D.NetSub),
    FIELD("conns", readInt, s.D.Conns),
    FIELD("flagged", readInt, s.D.Flagged),
    FIELD("geo_status", readText, s.D.GeoStatus),
    FIELD("anim", readNumber, s.D.Anim),
    FIELD("ping_lan_name", readText, s.D.PingLANName),
    FIELD("ping_net_name", readText, s.D.PingNetName),
    FIELD("uptime", readUptime, s.D.Uptime),
    TIME_FIELD("boot", D.Boot),
    {"home",
     [](const Json& v, std::string_view k, Target& t) -> Error {
         DataSet& s = t.s;
         if (v.is_null()) {
             s.D.Home.reset();
             return {};
         }
         GeoPoint home;
         if (Error err = readPoint(v, k, home)) return err;
         s.D.Home = home;
         return {};
     }},
    {"dests", [](const Json& v, std::string_view k, Target& t) { return readList(v, k, t.s.D.Dests, readPoint); }},
    {"drives", [](const Json& v, std::string_view k, Target& t) { return readList(v, k, t.s.D.Drives, readDrive); }},
};

#undef FIELD
#undef TIME_FIELD

}  // namespace

void DataSet::link() {
    D.CPU = CPU.V;
    D.RAM = RAM.V;
    D.GPU = GPU.V;
    D.Down = Down.V;
    D.Up = Up.V;
    D.DiskR = DiskR.V;
    D.DiskW = DiskW.V;
    D.PingLAN = PingLAN.V;
    D.PingNet = PingNet.V;
}

Error ReadDataJson(std::string_view bytes, DataSet& out, const UtcOffsetAt& localZone) {
    std::optional<Json> doc = ParseJson(bytes);
    if (!doc) return {"not a JSON document"};
    if (!doc->is_object()) return {"expected a JSON object of data fields"};
    for (const auto& [key, value] : doc->items()) {
        const Field* f = nullptr;
        for (const Field& candidate : fields)
            if (candidate.Key == key) f = &candidate;
        if (!f) return {"unknown key \"" + key + "\""};
        Target t{out, localZone};
        if (Error err = f->Read(value, key, t)) return err;
    }
    out.link();
    return {};
}
