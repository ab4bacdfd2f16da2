/*
 * Links remote addresses to watched domains through the system's DNS cache. The background loop
 * calls scanCache, which fills the map from address to names, and reloadWatchlist, which swaps in
 * a new list when the file changes. classify joins the two for one address, procName names the
 * process behind a connection, and logFirst writes a line the first time a name and process are
 * seen together. The two threads meet only in the fields under the mutex, so slow calls are made
 * between short locks and their results stored afterwards.
 */
#include "services/traffic/spotter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/files.h"
#include "core/localtime.h"
#include "core/num.h"
#include "core/utf8.h"
#include "platform/platform.h"
#include "services/quote.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kRequery = 60s;
// Well above kRequery, so a name that stays in the cache is refreshed many times before it could
// age out.
constexpr auto kForget = 1h;
// Kept short because the system reuses process ids: an old entry could name a program that has
// ended.
constexpr auto kProcTTL = 30s;
constexpr size_t kMaxProcs = 4000;
constexpr uintmax_t kMaxLog = 2097152;
// Pairs remembered as logged; past this many the memory starts afresh (a
// pair may then be logged a second time).
constexpr size_t kMaxLogged = 10000;

// Changes ASCII letters only, so the bytes of a multi-byte UTF-8 character stay intact.
std::string lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return s;
}

// s, escaped, padded with spaces to `width` characters (code points);
// longer values stay whole. Names come from the DNS cache, process images
// and the database, so a line break in one must not forge a line.
void appendPadded(std::string& out, const std::string& raw, size_t width) {
    const std::string s = EscapeText(raw);
    out += s;
    size_t chars = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8SeqLen(s, i);
        // A length of 0 still moves on one byte, otherwise the loop would never end.
        i += n ? n : 1;
        ++chars;
    }
    if (chars < width) out.append(width - chars, ' ');
}

// The instant in the machine's time zone, as the system says it is in effect then.
std::string localStamp(spotter::Time t) {
    const Civil c = LocalTime::FromTimePoint(t, plat::utcOffset(t)).civil();
    char buf[64];  // room for any int the fields could hold
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute,
                  c.Second);
    return buf;
}

}  // namespace

std::string flaggedLogLine(const std::string& when, const std::string& category, const std::string& process,
                           const std::string& dnsName, const std::string& address, const std::string& place) {
    std::string line = EscapeText(when) + "  ";
    appendPadded(line, category, 9);
    line += "  ";
    appendPadded(line, process, 24);
    line += "  ";
    appendPadded(line, dnsName, 45);
    line += "  ";
    // A full IPv6 text, eight groups of four digits and seven colons, is exactly 39 characters.
    appendPadded(line, address, 39);
    line += "  ";
    line += EscapeText(place);
    line += "\r\n";
    return line;
}

// The paths, ok and the first watchlist are set before the task starts, so loop never sees them
// half made. The task holds a raw pointer, which stays good when the unique_ptr is moved; the
// destructor stops the task before the members go.
std::unique_ptr<spotter> newSpotter(const std::string& cfgDir, const std::string& cacheDir, bool startTask) {
    auto s = std::make_unique<spotter>();
    s->wlPath = Utf8FromPath(PathFromUtf8(cfgDir) / "watchlist.txt");
    s->logPath = Utf8FromPath(PathFromUtf8(cacheDir) / "flagged.log");
    s->started = s->now();
    s->ok = plat::dnsCacheAvailable();
    s->reloadWatchlist();
    if (s->ok && startTask) s->task_.start([p = s.get()](task&) { p->loop(); });
    return s;
}

spotter::~spotter() { stop(); }

void spotter::stop() { task_.stop(); }

void spotter::loop() {
    for (int pass = 0;; ++pass) {
        scanCache();
        if (pass % 2 == 0) reloadWatchlist();
        if (!task_.sleepFor(5s)) return;
    }
}

std::vector<std::string> spotter::cacheNames() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (std::string& raw : plat::dnsCacheNames()) {
        // Lower-cased before the duplicate check, so spellings that differ only in case count as
        // one name.
        std::string name = lower(std::move(raw));
        if (!name.empty() && seen.insert(name).second) out.push_back(std::move(name));
    }
    return out;
}

std::vector<std::string> spotter::cachedIPs(const std::string& name) const { return plat::dnsCacheAddresses(name); }

void spotter::scanCache() {
    const Time t = now();
    std::vector<std::string> list = cacheNames();
    {
        std::lock_guard lock(mu);
        cached = int(list.size());
    }
    for (const std::string& name : list) {
        // The lock is held to test and again to store, but not during the cache query between
        // them.
        bool due;
        {
            std::lock_guard lock(mu);
            auto it = queried.find(name);
            due = it == queried.end() || t - it->second >= kRequery;
        }
        if (!due) continue;
        std::vector<std::string> ips = cachedIPs(name);
        std::lock_guard lock(mu);
        // Set even when no address came back, so such a name also waits out kRequery.
        queried[name] = t;
        for (const std::string& ip : ips) names[ip][name] = t;
    }
    std::lock_guard lock(mu);
    for (auto a = names.begin(); a != names.end();) {
        std::erase_if(a->second, [&](const auto& e) { return t - e.second > kForget; });
        // An address goes once its last name has aged out; erase returns the next entry, so the
        // walk can continue.
        a = a->second.empty() ? names.erase(a) : std::next(a);
    }
    std::erase_if(queried, [&](const auto& e) { return t - e.second > kForget; });
}

void spotter::reloadWatchlist() {
    std::error_code ec;
    fs::file_time_type mod = fs::last_write_time(PathFromUtf8(wlPath), ec);
    {
        std::lock_guard lock(mu);
        // A missing file sets ec and falls through to the load, which writes the default file.
        if (!ec && wlLoaded_ && mod <= wlMod) return;
    }
    std::optional<Watchlist> loaded = LoadWatchlist(wlPath);
    // Unreadable: the last good list stays, and wlMod stays behind the
    // file's time, so the next pass tries again.
    if (!loaded) return;
    auto fresh = std::make_shared<const Watchlist>(std::move(*loaded));
    // Read again because the load may have just created the file, in which case the first reading
    // was an error.
    mod = fs::last_write_time(PathFromUtf8(wlPath), ec);
    std::lock_guard lock(mu);
    wl = std::move(fresh);
    wlLoaded_ = true;
    if (!ec) wlMod = mod;
}

spotter::Classified spotter::classify(const std::string& address) {
    std::lock_guard lock(mu);
    auto it = names.find(address);
    if (it == names.end() || it->second.empty()) return {};
    const std::string* shortest = nullptr;
    for (const auto& [name, seen] : it->second) {
        if (wl) {
            auto [category, domain] = wl->Match(name);
            if (!category.empty()) return {category, domain, name};
        }
        if (!shortest || name.size() < shortest->size()) shortest = &name;
    }
    return {"", "", *shortest};
}

std::string spotter::procName(uint32_t pid) {
    if (pid == 0) return "idle";
    if (pid == 4) return "system";
    const Time t = now();
    {
        std::lock_guard lock(mu);
        auto it = procs.find(pid);
        if (it != procs.end() && t - it->second.at < kProcTTL) return it->second.name;
    }
    // Stays as the answer when the image path cannot be had, and is cached like a real name.
    std::string name = "pid " + FormatInt(pid);
    std::string path = plat::processImagePath(pid);
    if (!path.empty()) {
        size_t slash = path.find_last_of("\\/");
        name = lower(slash == std::string::npos ? path : path.substr(slash + 1));
        if (name.size() >= 4 && name.ends_with(".exe")) name.resize(name.size() - 4);
    }
    std::lock_guard lock(mu);
    if (procs.size() > kMaxProcs) procs.clear();
    procs[pid] = {name, t};
    return name;
}

void spotter::logFirst(const std::string& category, const std::string& dnsName, const std::string& process,
                       const std::string& place, const std::string& address) {
    {
        std::lock_guard lock(mu);
        if (logged.size() >= kMaxLogged) logged.clear();
        // Test and mark are one step under the lock, so two callers cannot both log a pair.
        if (!logged.insert(dnsName + "|" + process).second) return;
    }
    const fs::path log = PathFromUtf8(logPath);
    // On failure file_size returns the largest value, which would look like an oversized log; the
    // test of ec after it prevents a rotation on that.
    std::error_code ec;
    // A log that cannot be rotated is not grown past its bound.
    if (fs::exists(log, ec) && fs::file_size(log, ec) > kMaxLog && !ec &&
        !plat::replaceFile(logPath, logPath + ".old").empty())
        return;
    fs::create_directories(log.parent_path(), ec);
    // Binary mode keeps the line's CR LF as it is; text mode on Windows would add a second CR.
    std::ofstream out(log, std::ios::binary | std::ios::app);
    if (!out) return;
    out << flaggedLogLine(localStamp(now()), category, process, dnsName, address, place);
}

std::string spotter::health() {
    if (!ok) return "DNS cache API missing: flagging off";
    std::lock_guard lock(mu);
    // cached is 0 until the first scan ends, so an empty cache is reported only after 20 seconds.
    if (cached == 0 && now() - started > 20s) return "DNS cache reads empty: flagging unavailable";
    return "";
}
