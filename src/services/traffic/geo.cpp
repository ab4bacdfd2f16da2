/*
 * Turns the machine's public connections into map points and keeps the location database behind
 * them. The background task runs init, which opens the database on disk or downloads a new one,
 * publishes it under `mu` and then repeats the home lookup until it is stopped. A download goes
 * from the HTTP callbacks through GunzipToFile into a ".part" file, which must open and pass a
 * probe before it replaces the old one. snapshot groups connections by place or flagged domain,
 * and ages each group by the times kept in `seen` and `last`.
 */
#include "services/traffic/geo.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include <zlib.h>

#include "core/files.h"
#include "core/localtime.h"
#include "core/num.h"
#include "services/new_file.h"
#include "platform/platform.h"
#include "services/traffic/spotter.h"
#include "services/traffic/tcp_table.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Counted from the file's last write. 35 days is longer than any month, so a monthly file is not
// fetched again before its successor is due.
constexpr auto kStale = std::chrono::hours(24 * 35);
constexpr auto kDownloadTimeout = 15min;
constexpr auto kHomeTimeout = 10s;
constexpr auto kHomeRetry = 120s;
constexpr auto kHomeRefresh = 6h;
constexpr size_t kMaxCache = 20000;
// The longest text form of an IPv6 address has 45 characters, so 64 leaves room for white space
// around it.
constexpr size_t kMaxEcho = 64;
constexpr auto kForget = 30s;

std::string trimmed(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::string twoDigits(int v) { return (v < 10 ? "0" : "") + FormatInt(v); }

// Inflates a gzip stream chunk by chunk into a file, refusing to write more
// than `limit` bytes: a small download must not fill the disk.
class GunzipToFile {
public:
    GunzipToFile(NewFile& out, uint64_t limit) : out_(out), limit_(limit) {
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its
        // own format.
        if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) err_ = "gzip: cannot start the decoder";
    }
    ~GunzipToFile() { inflateEnd(&z_); }

    bool feed(std::string_view chunk) {
        if (!err_.empty()) return false;
        // An empty chunk after the end is harmless; one with bytes in it fails the download.
        if (done_) return !chunk.empty() ? fail("gzip: data after the end of the stream") : true;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        z_.avail_in = uInt(chunk.size());
        while (z_.avail_in > 0 && !done_) {
            z_.next_out = buf_;
            z_.avail_out = sizeof buf_;
            int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return fail(std::string("gzip: ") + (z_.msg ? z_.msg : "corrupt data"));
            const size_t n = sizeof buf_ - z_.avail_out;
            written_ += n;
            // Checked before the write, so the block that crosses the limit never reaches the
            // file.
            if (written_ > limit_) return fail("the database inflates past " + FormatInt(int64_t(limit_)) + " bytes");
            if (Error err = out_.Write(std::string_view(reinterpret_cast<const char*>(buf_), n))) return fail(err.msg);
            if (rc == Z_STREAM_END) done_ = true;
            // The decoder can make no progress with what it has; the next chunk carries on from
            // here instead of this loop spinning.
            if (rc == Z_BUF_ERROR) break;
        }
        return true;
    }
    // The error of the whole stream once the body has ended.
    std::string finish() {
        // Without the end marker the body was cut short, even if every chunk decoded well.
        if (err_.empty() && !done_) err_ = "gzip: unexpected end of data";
        return err_;
    }
    const std::string& error() const { return err_; }

private:
    bool fail(std::string msg) {
        err_ = std::move(msg);
        return false;
    }
    z_stream z_{};
    Bytef buf_[64 * 1024];
    NewFile& out_;
    uint64_t limit_;
    uint64_t written_ = 0;
    bool done_ = false;
    std::string err_;
};

// The database at `path`, opened and probed; nothing when it cannot be read.
std::unique_ptr<GeoDB> openChecked(const std::string& path, Error& err) {
    std::unique_ptr<GeoDB> db = GeoDB::Open(path, err);
    if (db) {
        if (Error probe = db->Probe()) {
            err = {path + ": " + probe.msg};
            db.reset();
        }
    }
    return db;
}

}  // namespace

// The body uses the fields of this object, so its thread is joined before any of them is
// destroyed.
geoSvc::~geoSvc() { stop(); }

void geoSvc::stop() { task_.stop(); }

std::string geoSvc::dbPath() const { return Utf8FromPath(PathFromUtf8(dir) / "dbip-city-lite.mmdb"); }

void geoSvc::start() {
    {
        std::lock_guard lock(mu);
        // `wanted` stays set after stop, so a later start does nothing.
        if (wanted) return;
        wanted = true;
    }
    task_.start([this](task&) { init(); });
}

void geoSvc::setStatus(const std::string& text) {
    std::lock_guard lock(mu);
    status = text;
}

void geoSvc::init() {
    std::error_code ec;
    fs::create_directories(PathFromUtf8(dir), ec);
    const std::string path = dbPath();
    const fs::path file = PathFromUtf8(path);

    fs::file_time_type mod = fs::last_write_time(file, ec);
    // Tells whether there is an old file to fall back on, whatever its age or state.
    const bool existed = !ec;
    Error err;
    std::unique_ptr<GeoDB> opened;
    // A database that cannot be read is as good as none, however young.
    if (existed && fs::file_time_type::clock::now() - mod <= kStale) opened = openChecked(path, err);
    // Reached when the file is missing, older than kStale or unreadable.
    if (!opened) {
        setStatus(std::string(kGeoDownloading));
        // A failed download ends the task only when no file was there before. Otherwise the old
        // file is still in place and is tried below, so a stale but readable database goes on
        // serving.
        if (Error derr = downloadDB(path); derr && !existed) {
            setStatus(std::string(kGeoUnavailable));
            return;
        }
        opened = openChecked(path, err);
    }
    if (!opened) {
        setStatus(std::string(kGeoUnreadable));
        return;
    }
    {
        // From here on snapshot can place addresses. The slow opening was done before taking the
        // lock, so the user-interface thread does not wait for it.
        std::lock_guard lock(mu);
        db = std::move(opened);
        status = kGeoLocating;
    }
    for (;;) {
        std::optional<GeoPoint> found = lookupHome();
        if (found) {
            {
                std::lock_guard lock(mu);
                home = found;
                status.clear();
            }
            if (!task_.sleepFor(kHomeRefresh)) return;
        } else {
            // Only the status changes: a home found earlier stays in `home` and is still shown.
            setStatus(std::string(kGeoHomeUnknown));
            if (!task_.sleepFor(kHomeRetry)) return;
        }
    }
}

Error geoSvc::downloadDB(const std::string& path) {
    // This month's file, then last month's: early in a month the new one may
    // not be published yet.
    const int64_t days = std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count() / 86400;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    // January goes back to December of the year before: {2030, 1} is followed by {2029, 12}.
    const int months[2][2] = {{y, m}, {m == 1 ? y - 1 : y, m == 1 ? 12 : m - 1}};

    const std::string part = path + ".part";
    auto dropPart = [&] {
        std::error_code ec;
        fs::remove(PathFromUtf8(part), ec);
    };
    Error last;
    for (const auto& ym : months) {
        std::string year = FormatInt(ym[0]);
        while (year.size() < 4) year.insert(0, "0");
        const std::string url = "https://" + dbHost + "/free/dbip-city-lite-" + year + "-" + twoDigits(ym[1]) + ".mmdb.gz";
        if (Error err = fetchDB(url, part)) {
            dropPart();
            last = err;
            continue;
        }
        // Only a file that reads as a database replaces the one in use.
        Error openErr;
        // The database opened for this check is closed again as soon as the condition is
        // evaluated. That matters on Windows, where a file that is still mapped cannot be replaced
        // or removed.
        if (!openChecked(part, openErr)) {
            dropPart();
            last = {url + ": not a location database: " + openErr.msg};
            continue;
        }
        // Flushed before the rename, so that after a crash `path` does not name data that was
        // never written.
        std::string err = plat::flushFile(part) ? plat::replaceFile(part, path)
                                                : "sync " + part + ": the file could not be put on the disk";
        if (err.empty()) return {};
        dropPart();
        // A failure here lies with the local disk, not with the month's file, so last month's is
        // not tried.
        return {err};
    }
    return last;
}

Error geoSvc::fetchDB(const std::string& url, const std::string& part) {
    // Declared before `gz`, which holds a reference to it and so must be destroyed first.
    NewFile out;
    std::unique_ptr<GunzipToFile> gz;
    std::string stop;  // why this side ended the transfer
    uint64_t received = 0;
    HttpRequest req{url, {}, std::chrono::steady_clock::now() + kDownloadTimeout};
    Error err = http.Get(
        req,
        [&](const HttpResponse& head) {
            if (head.Status != 200) {
                stop = url + ": " + head.StatusLine;
                return false;
            }
            if (Error cerr = out.Create(part)) {
                stop = cerr.msg;
                return false;
            }
            // Created only after a 200 answer and a new file, so the body callback can rely on it.
            gz = std::make_unique<GunzipToFile>(out, maxDbBytes);
            return true;
        },
        [&](std::string_view chunk) {
            received += chunk.size();
            // Counts compressed bytes; the inflated size has its own limit in GunzipToFile.
            if (received > maxGzipBytes) {
                stop = url + ": the download passes " + FormatInt(int64_t(maxGzipBytes)) + " bytes";
                return false;
            }
            return gz->feed(chunk);
        });
    // Closed on every path, before downloadDB opens, renames or removes the file. Its own error is
    // reported last, as the earlier ones say more about the cause.
    Error closed = out.Close();
    if (!stop.empty()) return {stop};
    if (err) return err;
    if (!gz) return {url + ": no answer"};
    if (std::string gzErr = gz->error().empty() ? gz->finish() : gz->error(); !gzErr.empty()) return {gzErr};
    return closed;
}

std::optional<GeoPoint> geoSvc::lookupHome() {
    std::string body;
    HttpRequest req{"https://" + echoHost + "/", {}, std::chrono::steady_clock::now() + kHomeTimeout};
    Error err = http.Get(
        req, [](const HttpResponse&) { return true; },
        [&](std::string_view chunk) {
            // Takes only what still fits: with 60 characters held, a chunk of 10 adds 4, and the
            // full body then ends the transfer.
            body.append(chunk.substr(0, kMaxEcho - body.size()));
            return body.size() < kMaxEcho;
        });
    if (err) return std::nullopt;
    std::optional<IPAddr> ip = ParseIP(trimmed(body));
    if (!ip) return std::nullopt;
    // Taken only after the network call, so a slow answer does not hold up snapshot.
    std::lock_guard lock(mu);
    return lookupLocked(*ip);
}

// The caller holds `mu`. Addresses without a place are remembered as well, so they are not
// searched for again at each tick.
std::optional<GeoPoint> geoSvc::lookupLocked(const IPAddr& ip) {
    const std::string key = IPText(ip);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Without a database nothing is remembered, so the address is looked up
    // again once the database is open.
    if (!db) return std::nullopt;
    std::optional<GeoPoint> p = db->Lookup(ip);
    // The whole cache is dropped rather than single entries; addresses still in use come back with
    // their next lookup.
    if (cache.size() > kMaxCache) cache.clear();
    cache[key] = p;
    return p;
}

GeoSnapshot geoSvc::snapshot(Time tickTime, spotter* spot) {
    struct Entry {
        GeoPoint point;
        std::map<std::string, int> tally;  // process -> connections
    };
    std::unordered_map<std::string, Entry> entries;
    // The map has no order of its own; this keeps the points in the order their first connection
    // was met.
    std::vector<std::string> order;
    GeoSnapshot out;

    for (const tcpConn& c : remoteConns()) {
        if (!isPublic(c.ip)) continue;
        std::optional<GeoPoint> place;
        {
            // Held for one lookup at a time, so that the spotter calls below run without it.
            std::lock_guard lock(mu);
            place = lookupLocked(c.ip);
        }
        spotter::Classified cls;
        std::string process;
        if (spot) {
            cls = spot->classify(IPText(c.ip));
            process = spot->procName(c.pid);
        }
        out.conns++;
        const bool flagged = !cls.category.empty();
        // Such a connection counts in `conns` but has no point: there is neither a place to draw
        // nor a flag to report.
        if (!place && !flagged) continue;
        std::string key = "loc:" + (place ? place->Label : std::string());
        if (flagged) {
            // A flagged domain gets a point per place, apart from ordinary traffic there:
            // "flag:ads.example|loc:Paris, FR" beside "loc:Paris, FR".
            key = "flag:" + cls.domain + "|" + key;
            out.flagged++;
            // A category can only come from classify, so `spot` is not null here.
            spot->logFirst(cls.category, cls.name, process, place ? place->Label : "unknown location", IPText(c.ip));
        }
        auto [it, fresh] = entries.try_emplace(key);
        Entry& e = it->second;
        if (fresh) {
            if (place) e.point = *place;
            e.point.Count = 0;
            e.point.Flag = cls.category;
            e.point.Host = cls.domain;
            order.push_back(key);
        }
        e.point.Count++;
        if (!process.empty()) e.tally[process]++;
    }

    std::lock_guard lock(mu);
    for (const std::string& key : order) {
        Entry& e = entries[key];
        const std::string* busiest = nullptr;
        int most = 0;
        for (const auto& [name, n] : e.tally)  // byte order: the first of equal tallies wins
            if (n > most) busiest = &name, most = n;
        if (busiest) {
            e.point.Proc = *busiest;
            // With three processes on one point the text is the busiest one's name and " +2".
            if (e.tally.size() > 1) e.point.Proc += " +" + FormatInt(int64_t(e.tally.size() - 1));
        }
        // Leaves the first time alone when the key is known, while `last` moves on with each tick.
        auto [s, added] = seen.try_emplace(key, tickTime);
        last[key] = tickTime;
        double age = std::chrono::duration<double>(tickTime - s->second).count();
        // Fades over four seconds: 1 when first seen, 0.5 after two seconds, 0 from four on.
        e.point.Fresh = clampf(1 - age * 0.25, 0, 1);
        out.dests.push_back(std::move(e.point));
    }
    for (auto it = last.begin(); it != last.end();) {
        // A key missing for longer than kForget counts as new when it returns; after a shorter gap
        // it keeps its first time and does not light up again.
        if (tickTime - it->second > kForget) {
            // `seen` goes first, because the key is read from the `last` entry that the next line
            // erases.
            seen.erase(it->first);
            it = last.erase(it);
        } else {
            ++it;
        }
    }
    out.home = home;
    out.status = status.empty() && !db ? std::string(kGeoNotLoaded) : status;
    return out;
}
