// Sources become titles, sub-titles and series scaled to 0..1.
#include <cmath>
#include <set>
#include <tuple>

#include "core/num.h"
#include "gfx/color/ptheme.h"
#include "render/piece/series.h"

namespace {

// Turns the data snapshot into what a piece shows for its source: a title, a line of details and
// series with histories scaled to 0..1. sourceInfo picks the source by name and passes disk and
// ping on to extraSourceInfo; both build their series with the percentage, rate and latency
// helpers. driveSeries is a separate route, used when a drives piece shows fill levels instead of
// rates. A negative reading stands for no value, or for a lost reply in the ping histories.
constexpr const char* kDot = " \u00b7 ";

// An empty history gives -1, which callers must tell apart from a real reading.
double newest(std::span<const double> h) { return h.empty() ? -1 : h.back(); }

// The latency scale: the first step that holds the largest reply.
double niceMs(double m) {
    // A largest reply of 34 gives 50. Beyond 2000 the scale is 5000, and msSeries clamps anything
    // larger to the top.
    for (double step : {10, 20, 50, 100, 200, 500, 1000, 2000})
        if (step >= m) return step;
    return 5000;
}

// For series built without a tag, such as those of pctSeries, when several share a piece.
series tagged(series s, std::string tag) {
    s.tag = std::move(tag);
    return s;
}

SourceInfo drivesInfo(const Data& d, const PTheme& th) {
    SourceInfo si{"DRIVES", "", {}};
    // The sub-title names the first three drives at most, while the two series carry the overall
    // read and write rates.
    for (size_t i = 0; i < d.Drives.size() && i < 3; ++i) {
        if (i > 0) si.sub += kDot;
        si.sub += d.Drives[i].Letter + " " + FmtBytes(double(d.Drives[i].Free)) + " free";
    }
    si.ser.push_back(rateSeries(d.DiskR, false, th.A, "RD"));
    si.ser.push_back(rateSeries(d.DiskW, false, th.A2, "WR"));
    return si;
}

SourceInfo latencyInfo(const Data& d, const PTheme& th) {
    double m = std::max(maxOf(d.PingLAN), maxOf(d.PingNet));
    // Both series share one scale so that their curves can be compared. The floor of 1 gives a
    // scale of 10 when there are no replies.
    double top = niceMs(std::max(1.0, m));
    SourceInfo si{"LATENCY", "", {}};
    // NET goes first, even when empty, because the left-aligned value is drawn from the first
    // series.
    si.ser.push_back(msSeries(d.PingNet, th.A, "NET", top));
    if (!d.PingLAN.empty()) si.ser.push_back(msSeries(d.PingLAN, th.A2, "LAN", top));

    if (!d.PingLANName.empty()) si.sub = d.PingLANName + kDot;
    si.sub += d.PingNetName;
    if (!d.PingNet.empty()) {
        size_t lost = 0;
        // Lost replies are stored as negative times; 3 among 60 give "5% loss".
        for (double v : d.PingNet) lost += v < 0;
        if (lost > 0)
            si.sub += kDot + FormatFixed(100.0 * double(lost) / double(d.PingNet.size()), 0) + "% loss";
    }
    return si;
}

std::string trafficSub(const Data& d) {
    // The set counts each label once, so three destinations with two labels are two locations. Its
    // views point into d.Dests and must not outlive it.
    std::set<std::string_view> places;
    for (const GeoPoint& g : d.Dests) places.insert(g.Label);
    std::string sub = FormatInt(d.Conns) + " connections" + kDot + FormatInt(int64_t(places.size())) + " locations";
    if (d.Flagged >= 1) sub += kDot + FormatInt(d.Flagged) + " flagged";
    return sub;
}

}  // namespace

SourceInfo sourceInfo(std::string_view source, const Data& d, const PTheme& th) {
    if (source == "cpu") return {"CPU", d.CPUName, {pctSeries(d.CPU, th)}};
    if (source == "ram") return {"MEMORY", d.RAMSub, {pctSeries(d.RAM, th)}};
    if (source == "gpu") return {"GPU", d.GPUSub, {pctSeries(d.GPU, th)}};
    if (source == "sys")
        return {"SYSTEMS",
                "",
                {tagged(pctSeries(d.CPU, th), "CPU"), tagged(pctSeries(d.GPU, th), "GPU"),
                 tagged(pctSeries(d.RAM, th), "RAM")}};
    if (source == "net")
        return {"NETWORK",
                d.NetSub,
                {rateSeries(d.Down, d.NetBits, th.A, "DN"), rateSeries(d.Up, d.NetBits, th.A2, "UP")}};
    // The map and its list draw from the data directly, so there are no series here.
    if (source == "geo") return {"TRAFFIC", trafficSub(d), {}};
    bool found = false;
    SourceInfo si = extraSourceInfo(source, d, th, found);
    // An unknown source yields an empty title and no series.
    return found ? si : SourceInfo{};
}

SourceInfo extraSourceInfo(std::string_view source, const Data& d, const PTheme& th, bool& found) {
    found = source == "disk" || source == "ping";
    if (source == "disk") return drivesInfo(d, th);
    if (source == "ping") return latencyInfo(d, th);
    return {};
}

series pctSeries(std::span<const double> hist, const PTheme& th) {
    series s;
    s.hist.reserve(hist.size());
    for (double v : hist) s.hist.push_back(clampf(v / 100, 0, 1));
    // An empty history gives -1 here, which leaves the number blank and the level at 0. A reading
    // of 120 shows as "100".
    double v = newest(hist);
    // NaN says nothing about the load: it shows as no value.
    if (v >= 0) s.num = FormatFixed(std::min(100.0, v), 0);
    s.cur = clampf(v / 100, 0, 1);
    s.unit = "%";
    s.col = th.A;
    s.warn = true;
    return s;
}

series rateSeries(std::span<const double> hist, bool bits, Color col, std::string tag) {
    series s;
    // The scale follows the largest rate in the history, so the curve is rescaled as peaks come
    // and go. The number below is formatted from the raw rate, not the clamped level.
    double top = niceCeil(bits, maxOf(hist));
    s.hist.reserve(hist.size());
    for (double v : hist) s.hist.push_back(clampf(v / top, 0, 1));
    double v = newest(hist);
    s.cur = clampf(v / top, 0, 1);
    std::tie(s.num, s.unit) = FmtRate(bits, v);
    s.scale = FmtScale(bits, top);
    s.tag = std::move(tag);
    s.col = col;
    return s;
}

series msSeries(std::span<const double> hist, Color col, std::string tag, double scaleMax) {
    series s;
    s.hist.reserve(hist.size());
    // A lost reply is drawn at full height, like the worst latency.
    for (double v : hist) s.hist.push_back(v < 0 ? 1 : clampf(v / scaleMax, 0, 1));
    double v = newest(hist);
    // The check for an empty history keeps a source without readings from showing "LOST", since
    // newest returns -1 for it too.
    if (!hist.empty() && v < 0) {
        s.num = "LOST";
    } else if (v >= 0 && std::isfinite(v)) {
        // Under 10 ms one decimal is kept: 4.27 shows as "4.3", 34.6 as "35".
        s.num = FormatFixed(v, v < 10 ? 1 : 0);
        s.unit = "ms";
    }
    s.cur = s.hist.empty() ? 0 : s.hist.back();
    s.scale = FormatFixed(scaleMax, 0) + " ms";
    s.tag = std::move(tag);
    s.col = col;
    s.overlay = true;
    return s;
}

std::vector<series> driveSeries(const Data& d, const PTheme& th) {
    std::vector<series> out;
    for (const DriveInfo& dr : d.Drives) {
        // A total of 0 would divide by zero below. Skipping it before the limit is checked means
        // such drives do not use up one of the four places.
        if (dr.Total == 0) continue;
        if (out.size() == 4) break;
        // The used share: 250 free of 1000 gives 0.75 and "75".
        double u = 1 - double(dr.Free) / double(dr.Total);
        series s;
        s.cur = clampf(u, 0, 1);
        // Only the current level is known, so the history holds that single point.
        s.hist = {s.cur};
        s.num = FormatFixed(100 * u, 0);
        s.unit = "%";
        s.tag = dr.Letter;
        s.scale = FmtBytes(double(dr.Free)) + " free";
        s.col = th.A;
        s.warn = true;
        out.push_back(std::move(s));
    }
    return out;
}
