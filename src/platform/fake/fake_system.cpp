/*
 * Answers the plat:: system-service calls for a simulated machine. What the test scripted sits in
 * sys(), what the calls themselves handed out sits in handles(), and both are read and changed
 * under mutex(). Counter readings need an order of calls: openQuery(), addCounter(), collect(),
 * and only then counterValue() or counterArray(). The echo's delay, the counterArray() callback
 * and the work on real files run after the lock is released, so a slow or re-entrant step does not
 * hold up other threads.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/fake/fake_platform.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace plat::fake {

namespace {

// One counter added to a query; what it read at the query's last collection.
struct CounterSlot {
    // collect() refreshes only the slots that carry the collected query's number.
    CounterQuery query = 0;
    std::string path;
    // Fixed when the counter is added; it decides whether collect() fills `instances` or `value`,
    // and the other one stays nullopt.
    bool wildcard = false;
    // Nullopt until the first successful collection, and after one whenever the scripted value is
    // itself nullopt.
    std::optional<double> value;
    std::optional<std::vector<Instance>> instances;
};

// What the calls handed out, kept apart from the scripted answers in System; resetSystem() clears
// both together.
struct Handles {
    // Serves as both the count and the highest valid query number: query n exists when 1 <= n <=
    // queries.
    int queries = 0;
    std::set<CounterQuery> collected;  // queries collected at least once
    std::vector<CounterSlot> counters;  // Counter n is counters[n - 1]
    // Starts above zero because 0 is what icmpOpen() returns on failure. Numbers only go up until
    // a reset, so a closed handle does not come back as a new one.
    IcmpHandle nextIcmp = 0x100;
    std::set<IcmpHandle> icmp;
};

// Built on first use. The reference is unguarded, so hold mutex() while using it.
Handles& handles() {
    static Handles h;
    return h;
}

std::string dotted(uint32_t networkOrder) {
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

const char* hiveName(Hive h) { return h == Hive::LocalMachine ? "HKLM" : "HKCU"; }

// Counter numbers start at 1, so 0 and numbers past the end give nullptr. The pointer goes into a
// vector that addCounter() may reallocate; use it only while still holding the lock.
CounterSlot* slot(Counter c) {
    auto& all = handles().counters;
    return c >= 1 && c <= all.size() ? &all[c - 1] : nullptr;
}

}  // namespace

System& sys() {
    static System s;
    return s;
}

// Numbering starts over too, so a query, counter or ICMP handle kept from before the reset may
// name a new one afterwards.
void resetSystem() {
    std::lock_guard lock(mutex());
    sys() = System{};
    handles() = Handles{};
}

int liveIcmpHandles() {
    std::lock_guard lock(mutex());
    return int(handles().icmp.size());
}

// Counts the successful openQuery() calls since the last reset.
int liveQueries() {
    std::lock_guard lock(mutex());
    return handles().queries;
}

}  // namespace plat::fake

namespace plat {

using fake::handles;
using fake::mutex;
using fake::record;
using fake::sys;

// ---- Performance counters ----

CounterQuery openQuery() {
    std::lock_guard lock(mutex());
    record("openQuery");
    // A refused open is recorded but uses up no number.
    if (sys().openQueryFails) return 0;
    return CounterQuery(++handles().queries);
}

// A path has to be scripted in `values` or `arrays` before it is added; otherwise the result is 0.
// A path scripted as nullopt does exist, so it gets a counter that later reads as nothing.
Counter addCounter(CounterQuery q, std::string_view path) {
    std::lock_guard lock(mutex());
    record("addCounter " + std::string(path));
    if (q == 0 || q > CounterQuery(handles().queries)) return 0;
    const std::string key(path);
    const bool single = sys().values.count(key) != 0;
    // A path present in both maps is treated as a wildcard.
    const bool wildcard = sys().arrays.count(key) != 0;
    if (!single && !wildcard) return 0;
    handles().counters.push_back({q, key, wildcard, std::nullopt, std::nullopt});
    return Counter(handles().counters.size());
}

// Copies the scripted readings into the query's slots. What a test scripts later stays invisible
// to the readers until the next collection, and a failed collection leaves the earlier readings in
// place.
bool collect(CounterQuery q) {
    std::lock_guard lock(mutex());
    record("collect");
    if (q == 0 || q > CounterQuery(handles().queries) || sys().collectFails) return false;
    handles().collected.insert(q);
    for (auto& c : handles().counters) {
        if (c.query != q) continue;
        if (c.wildcard) {
            // Indexing puts back, as nullopt, a path the test erased after the counter was added;
            // the counter then reads as unreadable while the collection still succeeds.
            c.instances = sys().arrays[c.path];
        } else {
            c.value = sys().values[c.path];
        }
    }
    return true;
}

// Nullopt covers four cases: unknown counter, wildcard counter, nothing collected yet, and an
// unreadable value.
std::optional<double> counterValue(Counter c) {
    std::lock_guard lock(mutex());
    fake::CounterSlot* s = fake::slot(c);
    record("counterValue " + (s ? s->path : std::string("0")));
    if (!s || s->wildcard) return std::nullopt;
    return s->value;
}

// The instances are copied under the lock and handed to `fn` after it is released, so `fn` may
// block or call the fake. False means `fn` was not called; an empty but readable array gives true
// with no calls.
bool counterArray(Counter c, const std::function<void(std::string_view, double)>& fn) {
    std::optional<std::vector<fake::Instance>> items;
    {
        std::lock_guard lock(mutex());
        fake::CounterSlot* s = fake::slot(c);
        record("counterArray " + (s ? s->path : std::string("0")));
        if (!s || !s->wildcard) return false;
        items = s->instances;
    }
    if (!items) return false;
    for (const auto& [name, value] : *items) fn(name, value);
    return true;
}

std::optional<ProcessorTimes> processorTimes() {
    std::lock_guard lock(mutex());
    record("processorTimes");
    return sys().processorTimes;
}

// ---- Memory, registry, drives ----

std::optional<MemoryStatus> memoryStatus() {
    std::lock_guard lock(mutex());
    record("memoryStatus");
    return sys().memory;
}

// Key and name must match the scripted spelling exactly, case included. A missing value comes back
// as a default RegValue.
RegValue regRead(Hive hive, std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex());
    record(std::string("regRead ") + fake::hiveName(hive) + " " + std::string(key) + " " + std::string(name));
    auto it = sys().registry.find({hive, std::string(key), std::string(name)});
    return it == sys().registry.end() ? RegValue{} : it->second;
}

// Sub-key lists are scripted separately: writing a value with regWriteString() does not make its
// key appear here.
std::vector<std::string> regSubKeys(Hive hive, std::string_view key) {
    std::lock_guard lock(mutex());
    record(std::string("regSubKeys ") + fake::hiveName(hive) + " " + std::string(key));
    auto it = sys().subKeys.find({hive, std::string(key)});
    return it == sys().subKeys.end() ? std::vector<std::string>() : it->second;
}

bool regWriteString(Hive hive, std::string_view key, std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex());
    record(std::string("regWriteString ") + fake::hiveName(hive) + " " + std::string(key) + " " +
           std::string(name) + " " + std::string(value));
    if (sys().registryWriteFails) return false;
    RegValue v;
    v.type = RegValue::String;
    v.text = std::string(value);
    // Goes into the map regRead() answers from, so the write is visible at once and replaces an
    // earlier value of whatever type.
    sys().registry[{hive, std::string(key), std::string(name)}] = std::move(v);
    return true;
}

bool regDelete(Hive hive, std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex());
    record(std::string("regDelete ") + fake::hiveName(hive) + " " + std::string(key) + " " + std::string(name));
    if (sys().registryWriteFails) return false;
    // As the system does: deleting a value that is not there fails.
    return sys().registry.erase({hive, std::string(key), std::string(name)}) != 0;
}

std::vector<Drive> fixedDrives() {
    std::lock_guard lock(mutex());
    record("fixedDrives");
    return sys().drives;
}

// ---- Network ----

std::optional<uint32_t> bestRouteNextHop(uint32_t destination) {
    // The destination matters only for the record; the one scripted hop answers for all of them.
    std::lock_guard lock(mutex());
    record("bestRouteNextHop " + fake::dotted(destination));
    return sys().nextHop;
}

IcmpHandle icmpOpen() {
    std::lock_guard lock(mutex());
    record("icmpOpen");
    if (sys().icmpOpenFails) return 0;
    IcmpHandle h = handles().nextIcmp++;
    handles().icmp.insert(h);
    return h;
}

void icmpClose(IcmpHandle h) {
    std::lock_guard lock(mutex());
    record("icmpClose");
    handles().icmp.erase(h);
}

// An unlisted address still takes the full delay and then yields a default reply. The timeout is
// only recorded; it does not shorten the delay.
EchoReply icmpEcho(IcmpHandle h, uint32_t address, std::string_view payload, uint32_t timeoutMs) {
    EchoReply reply;
    std::chrono::microseconds delay;
    {
        std::lock_guard lock(mutex());
        record("icmpEcho " + fake::dotted(address) + " " + std::to_string(payload.size()) + " " +
               std::to_string(timeoutMs));
        // A handle that is closed or was not handed out gets its empty reply at once, without the
        // delay.
        if (!handles().icmp.count(h)) return {};
        auto it = sys().echoes.find(address);
        if (it != sys().echoes.end()) reply = it->second;
        delay = sys().echoDelay;
    }
    // The wait happens outside the lock, as a real echo would block only its caller.
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    return reply;
}

std::vector<std::vector<uint8_t>> resolveHost(std::string_view host) {
    std::lock_guard lock(mutex());
    record("resolveHost " + std::string(host));
    auto it = sys().hosts.find(std::string(host));
    return it == sys().hosts.end() ? std::vector<std::vector<uint8_t>>() : it->second;
}

// ---- Processes and the shell ----

uint32_t currentProcessId() {
    std::lock_guard lock(mutex());
    return sys().pid;
}

// Answers immediately instead of waiting `ms`. A pid not listed in `alive` counts as ended, even
// one the test did not mention.
bool waitProcessEnd(uint32_t pid, uint32_t ms) {
    std::lock_guard lock(mutex());
    record("waitProcessEnd " + std::to_string(pid) + " " + std::to_string(ms));
    return !sys().alive.count(pid);
}

// Returns an error text, empty on success. The record joins the arguments with blanks, while
// `started` keeps them separate, so check arguments containing blanks there.
std::string startProcess(const std::string& exe, const std::vector<std::string>& args) {
    std::lock_guard lock(mutex());
    std::string call = "startProcess " + exe;
    for (const auto& a : args) call += " " + a;
    record(std::move(call));
    // A scripted failure returns before `started` is touched, so that list holds successful starts
    // only.
    if (!sys().startError.empty()) return sys().startError;
    sys().started.emplace_back(exe, args);
    return {};
}

bool shellOpen(const std::string& path) {
    std::lock_guard lock(mutex());
    record("shellOpen " + path);
    if (sys().shellOpenFails) return false;
    sys().opened.push_back(path);
    return true;
}

// ---- Folders and environment ----

std::string exePath() {
    // The folder and environment calls in this group leave no record.
    std::lock_guard lock(mutex());
    return sys().exe;
}

std::string roamingAppData() {
    std::lock_guard lock(mutex());
    return sys().roaming;
}

bool selfUpdates() {
    std::lock_guard lock(mutex());
    return sys().selfUpdates;
}

std::string sessionName() {
    std::lock_guard lock(mutex());
    return sys().sessionName;
}

std::string localAppData() {
    std::lock_guard lock(mutex());
    return sys().local;
}

// A variable that is not set and one set to an empty text look the same to the caller.
std::string envVar(std::string_view name) {
    std::lock_guard lock(mutex());
    auto it = sys().env.find(std::string(name));
    return it == sys().env.end() ? std::string() : it->second;
}

// ---- Time ----

std::chrono::system_clock::time_point now() {
    // The clock stands still until the test moves it, and it is separate from uptimeMs: advancing
    // one does not advance the other.
    std::lock_guard lock(mutex());
    return sys().now;
}

uint64_t uptimeMs() {
    std::lock_guard lock(mutex());
    return sys().uptimeMs;
}

// The moment asked about is ignored, so the offset is the same for all dates.
int32_t utcOffset(std::chrono::system_clock::time_point) {
    std::lock_guard lock(mutex());
    return sys().utcOffset;
}

// ---- Files ----

std::string replaceFile(const std::string& from, const std::string& to) {
    {
        std::lock_guard lock(mutex());
        record("replaceFile " + from + " " + to);
        if (!sys().replaceError.empty()) return sys().replaceError;
    }
    std::error_code ec;
    // Replaces a file already at `to`, unlike renameFile(), which refuses an existing target.
    std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), ec);
    return ec ? "rename " + from + " " + to + ": " + ec.message() : std::string();
}

bool flushFile(const std::string& path) {
    {
        std::lock_guard lock(mutex());
        record("flushFile " + path);
        if (sys().flushFails) return false;
    }
#ifdef _WIN32
    // Here the flush is reduced to checking that the file can be opened for reading.
    return std::ifstream(std::filesystem::path(path)).good();
#else
    // Opened without a create flag, so a missing file makes the flush fail instead of appearing
    // empty.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
#endif
}

// Renames and deletions act on the real files (a test's temporary folder)
// unless the test scripted a refusal.
std::string renameFile(const std::string& from, const std::string& to) {
    {
        std::lock_guard lock(mutex());
        record("renameFile " + from + " " + to);
        auto it = sys().renameRefusals.find(from);
        // With times = 2, the first two attempts return the error and the third goes on to the
        // real rename.
        if (it != sys().renameRefusals.end() && it->second.times > 0) {
            --it->second.times;
            return it->second.error;
        }
    }
    std::error_code ec;
    // The check is needed because rename would overwrite a file. It looks at a link itself, so a
    // dangling link counts as existing, and so does a target whose status cannot be read.
    if (std::filesystem::symlink_status(std::filesystem::path(to), ec).type() != std::filesystem::file_type::not_found)
        return "rename " + from + " " + to + ": the target exists";
    std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), ec);
    return ec ? "rename " + from + " " + to + ": " + ec.message() : std::string();
}

std::string removeFile(const std::string& path) {
    {
        std::lock_guard lock(mutex());
        record("removeFile " + path);
        auto it = sys().removeErrors.find(path);
        // Lasts until the test takes the entry out; there is no countdown as in renameRefusals.
        if (it != sys().removeErrors.end()) return it->second;
    }
    std::error_code ec;
    // Removing a path that does not exist sets no error, so it counts as success.
    std::filesystem::remove(std::filesystem::path(path), ec);
    return ec ? "delete " + path + ": " + ec.message() : std::string();
}

// Looks only at the scripted links, not the disk, and follows a single step: a link to another
// link yields that second link. `err` is written only on failure.
std::string realPath(const std::string& path, std::string& err) {
    std::lock_guard lock(mutex());
    record("realPath " + path);
    if (!sys().realPathError.empty()) {
        err = sys().realPathError;
        return {};
    }
    auto it = sys().links.find(path);
    return it == sys().links.end() ? path : it->second;
}

}  // namespace plat
