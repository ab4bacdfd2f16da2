#include <chrono>

#include "app/app.h"
#include "render/piece/series.h"
#include "services/traffic/geo.h"
#include "services/traffic/spotter.h"
#include "services/sampling/system_info.h"

namespace {

using namespace std::chrono;

constexpr auto kDrivesEvery = seconds(10);

std::span<const double> view(const Hist& h) { return h.V; }

// The instant in the machine's time zone, as the system says it is in effect then.
LocalTime localTime(system_clock::time_point t) { return LocalTime::FromTimePoint(t, plat::utcOffset(t)); }

// The first map piece asks the geolocation service (and the spotter,
// unless it is off) for the located connections.
void readGeo(app& a, system_clock::time_point now) {
    a.geo->start();
    spotter* spot = nullptr;
    if (!a.cfg.SpotterOff) {
        if (!a.spot) a.spot = newSpotter(a.cfgDir, a.cacheDir);
        spot = a.spot.get();
    }
    GeoSnapshot snap = a.geo->snapshot(now, spot);
    a.d.Home = std::move(snap.home);
    a.d.Dests = std::move(snap.dests);
    a.d.Conns = snap.conns;
    a.d.Flagged = snap.flagged;
    a.d.GeoStatus = std::move(snap.status);
    if (spot && a.d.GeoStatus.empty()) a.d.GeoStatus = spot->health();
}

}  // namespace

std::string ramSub(const sample& s) {
    if (s.RAMTotal == 0) return {};
    return gb(s.RAMUsed) + " of " + gb(s.RAMTotal) + " GB";
}

std::string gpuSub(std::string_view gpuName, uint64_t vramUsed, uint64_t vramTotal) {
    std::string out(gpuName);
    if (vramUsed == 0) return out;
    if (!out.empty()) out += " \u00B7 ";
    out += gb(vramUsed);
    if (vramTotal != 0) out += " / " + gb(vramTotal);
    out += " GB";
    return out;
}

void buildData(app& a) {
    Data& d = a.d;
    const Config& cfg = a.cfg;
    const system_clock::time_point now = plat::now();

    d.Now = localTime(now);
    d.Clock24 = cfg.Clock24;
    d.Secs = cfg.ShowSeconds;
    d.NetBits = cfg.NetBits;
    d.Galactic = cfg.Galactic;

    d.CPU = view(a.cpu);
    d.RAM = view(a.ram);
    d.GPU = view(a.gpu);
    d.Down = view(a.down);
    d.Up = view(a.up);

    d.CPUName = a.cpuName;
    d.RAMSub = ramSub(a.last);
    d.GPUSub = gpuSub(a.gpuName, a.last.VRAMUsed, a.vramTotal);
    // The adapter in use seldom changes, and cleaning its name takes two
    // regular expressions.
    if (a.last.AdapterUsed != a.netAdapter) {
        a.netAdapter = a.last.AdapterUsed;
        d.NetSub = CleanName(a.netAdapter);
    }

    // Without a map piece the geolocation fields keep their last values.
    if (has(a, "geo")) readGeo(a, now);

    d.Anim = animClock(a, now);
    d.DiskR = view(a.diskR);
    d.DiskW = view(a.diskW);
    d.PingLAN = view(a.pingL);
    d.PingNet = view(a.pingN);
    pingReading ping = a.ping.read();
    d.PingLANName = std::move(ping.lanName);
    d.PingNetName = ping.wanName.empty() ? cfg.PingHost : std::move(ping.wanName);
    // An empty graph under the host's name would look like a wait forever.
    if (ping.unavailable) d.PingNetName = "no latency";

    // Copied into the snapshot only when read again, not every tick.
    if (has(a, "disk") && now - a.drivesAt > kDrivesEvery) {
        a.drives = fixedDrives();
        a.drivesAt = now;
        d.Drives = a.drives;
    }

    d.Uptime = milliseconds(plat::uptimeMs());
    d.Boot = localTime(now - d.Uptime);
    d.WeekMon = cfg.WeekMon;
}
