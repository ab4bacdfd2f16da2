// The update state, the check and install tasks, and what the
// user-interface thread does with their results.
#include "app/updater.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/app.h"
#include "app/settings.h"
#include "render/settings/settings.h"
#include "services/update/builtin_keys.h"
#include "services/update/client.h"

extern const char kVersionMarker[];

namespace {

void post() { plat::postToMain(kUpdateMessage, 0); }

// Starts the body on the task. A body that has set its last state may not
// have returned yet; it is only posting, so it is waited for.
void run(task& t, std::function<void(task&)> body) {
    if (t.start(body)) return;
    t.stop();
    t.start(std::move(body));
}

// Appends the entries `to` does not hold yet, in their order; true when
// anything was added.
bool appendNew(std::vector<std::string>& to, const std::vector<std::string>& from) {
    bool added = false;
    for (const std::string& s : from) {
        if (std::find(to.begin(), to.end(), s) != to.end()) continue;
        to.push_back(s);
        added = true;
    }
    return added;
}

}  // namespace

void updater::set(std::string newState, std::string message) {
    bool changed;
    {
        std::lock_guard lock(mu);
        changed = state != newState;
        state = std::move(newState);
        msg = std::move(message);
        if (changed) message = state + ": " + msg;
    }
    if (changed) logLine("update: " + message);
}

std::string versionFromMarker(std::string_view marker) {
    constexpr std::string_view prefix = "PELMARVER:", suffix = ":END";
    if (marker.starts_with(prefix)) marker.remove_prefix(prefix.size());
    if (marker.ends_with(suffix)) marker.remove_suffix(suffix.size());
    return marker.empty() ? "dev" : std::string(marker);
}

std::string appVersion() { return versionFromMarker({kVersionMarker, std::strlen(kVersionMarker)}); }

Trust trust(const app& a) {
    std::vector<Key> builtin;
    if (ParseKeys(BuiltinKeyList(), builtin)) builtin.clear();
    return NewTrust(builtin, a.cfg.UpdKeys, a.cfg.UpdRevoked);
}

void checkUpdates(app& a) {
    if (!plat::selfUpdates()) return;
    updater& u = a.upd;
    {
        std::lock_guard lock(u.mu);
        // "installing" too: a verified download waits for its swap, which a
        // new check would take the offer away from.
        if (u.state == "checking" || u.state == "downloading" || u.state == "installing") return;
        u.m.reset();
    }
    u.set("checking", "Checking\u2026");
    post();

    // Everything the task needs is taken here: it never reads the configuration.
    std::string feed = a.cfg.UpdFeed.empty() ? std::string(kDefaultFeedURL) : a.cfg.UpdFeed;
    run(u.check, [&u, feed = std::move(feed), seen = a.cfg.UpdSeen, t = trust(a), http = u.http](task&) {
        CheckResult r = Check(http, feed, appVersion(), seen, t);
        if (!r.Seen.empty()) {
            std::lock_guard lock(u.mu);
            u.seen = r.Seen;
        }
        if (r.Err) {
            u.set("error", r.Err.msg);
        } else if (r.Offer) {
            const std::string version = r.Offer->Version;
            {
                std::lock_guard lock(u.mu);
                u.m = std::move(r.Offer);
            }
            u.set("available", "Version " + version + " is available.");
        } else {
            u.set("current", "You're on the latest version.");
        }
        post();
    });
}

void installUpdate(app& a) {
    updater& u = a.upd;
    Manifest m;
    {
        std::lock_guard lock(u.mu);
        if (!u.m || u.state != "available") return;
        m = *u.m;
        u.progress = 0;
        u.lastPct = -1;
        u.exe.clear();
    }
    u.set("downloading", "Downloading\u2026");
    post();

    run(u.install, [&u, m = std::move(m), http = u.http](task& t) {
        std::string err;
        const std::string self = plat::exePath();
        const std::string exe = self.empty() ? std::string() : plat::realPath(self, err);
        if (exe.empty()) {
            u.set("error", "can't locate Pelmar.exe: " + (err.empty() ? "the system does not name it" : err));
            post();
            return;
        }
        // A program that is closing does not wait for the rest.
        auto progress = [&u, &t](double f) {
            if (downloadProgress(u, f)) post();
            return !t.stopping();
        };
        if (Error derr = Download(http, m, exe + ".download", progress)) {
            u.set("error", derr.msg);
            post();
            return;
        }
        {
            std::lock_guard lock(u.mu);
            u.exe = exe;
        }
        u.set("installing", "Installing\u2026");
        post();
    });
}

bool downloadProgress(updater& u, double fraction) {
    const int pct = int(std::clamp(fraction, 0.0, 1.0) * 100);
    std::lock_guard lock(u.mu);
    u.progress = fraction;
    // lastPct starts at -1, which divides to 0 as 0..4 do: nothing below 5 %.
    if (pct / 5 == u.lastPct / 5) return false;
    u.lastPct = pct;
    u.msg = "Downloading\u2026 " + std::to_string(pct) + "%";
    return true;
}

void onUpdateMsg(app& a) {
    updater& u = a.upd;
    std::string state, seen, exe;
    std::optional<Manifest> m;
    {
        std::lock_guard lock(u.mu);
        state = u.state;
        seen = std::exchange(u.seen, {});
        if (state == "installing" && u.m) {
            // Taken, so that a second notice still queued cannot swap again.
            m = std::exchange(u.m, std::nullopt);
            exe = u.exe;
        }
    }
    if (!seen.empty() && seen != a.cfg.UpdSeen) {
        a.cfg.UpdSeen = seen;
        save(a);
    }
    if (m) {
        // Kept whatever the swap does: the publisher's key changes hold from now on.
        appendNew(a.cfg.UpdKeys, m->AddKeys);
        appendNew(a.cfg.UpdRevoked, m->Revoke);
        a.cfg.UpdJustInstalled = m->Version;
        save(a);
        Error err = swapAndRestart(exe, u.renameDelay);
        if (!err) {
            logLine("update: installed " + m->Version + ", restarting");
            exit(a);
            return;
        }
        a.cfg.UpdJustInstalled.clear();
        save(a);
        (void)plat::removeFile(exe + ".download");
        u.set("error", err.msg);
    }
    if (settingsOpen(a)) renderSettings(a);
}

void updateUI(app& a, UIState& st) {
    updater& u = a.upd;
    const std::string version = appVersion();
    std::lock_guard lock(u.mu);
    st.Version = version;
    st.UpdState = u.state;
    st.UpdMsg = u.msg;
    st.UpdProgress = u.progress;
    st.UpdNotes = u.state == "available" && u.m ? u.m->Notes : std::string();
    if (u.state.empty() && !version.empty() && a.cfg.UpdJustInstalled == version) st.UpdMsg = "Updated to " + version + ".";
    if (!plat::selfUpdates()) {
        st.UpdState = "off";
        st.UpdMsg.clear();
    }
}
