// The update flow: the program's own version, the feed check and the
// verified download on background tasks, the state the settings window
// shows, the swap of the executable on disk and the restart into the new
// build, and the new build's clean-up after the old one.
//
// Threads: the check, install and clean-up tasks only set the updater's
// fields (under its lock) and post kUpdateMessage to the main window; every
// configuration change, save, swap and exit happens on the user-interface
// thread in onUpdateMsg.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "services/http/http.h"
#include "services/task.h"
#include "services/update/keys.h"
#include "services/update/manifest.h"

struct app;
struct UIState;

// The feed asked when the configuration names none.
inline constexpr std::string_view kDefaultFeedURL = "https://updates.pelmar.app/pelmar/latest.json";
// The swap retries each rename this often, this far apart: another program
// (a virus scanner, the shell's thumbnailer) may hold the file for a moment.
inline constexpr int kRenameAttempts = 8;
inline constexpr std::chrono::milliseconds kRenameRetryDelay{300};
// How long a new build waits for the old process to end.
inline constexpr uint32_t kOldProcessWaitMs = 15000;
// The new build tries this often, this far apart, to delete the old one.
inline constexpr int kCleanupAttempts = 20;
inline constexpr std::chrono::milliseconds kCleanupDelay{1000};

struct updater {
    mutable std::mutex mu;  // guards every field up to the tasks
    // "", "checking", "available", "current", "downloading", "installing"
    // or "error"; `msg` is the line the user sees for it.
    std::string state;
    std::string msg;
    std::optional<Manifest> m;  // the offer of the last successful check
    double progress = 0;        // of the download, 0..1
    int lastPct = -1;           // whole percent of the last progress message; -1 before the first
    // The newest version a verified feed offered, for the user-interface
    // thread to keep in the configuration; empty when there is nothing new.
    std::string seen;
    // The executable the verified download lies beside (links resolved),
    // set when the download is done.
    std::string exe;

    // Set before any task starts (tests shorten the delays and trust their
    // own server).
    HttpClient http;
    std::chrono::milliseconds renameDelay = kRenameRetryDelay;
    std::chrono::milliseconds cleanupDelay = kCleanupDelay;

    // Last, so that they end (joined) before the fields they write go.
    task check, install, cleanup;

    // Sets the state and its message; a change of state goes to the log.
    void set(std::string newState, std::string message);
};

// The version text inside the marker "PELMARVER:<version>:END", with the
// prefix and suffix dropped where present; "dev" when nothing remains.
std::string versionFromMarker(std::string_view marker);
// The running build's version, from the marker compiled into it.
std::string appVersion();

// The built-in keys plus the configuration's extra keys, less its revoked ids.
Trust trust(const app& a);

// Starts a check, unless one is running or a download is under way.
void checkUpdates(app& a);
// Starts downloading the offered build; only in the state "available".
void installUpdate(app& a);
// kUpdateMessage: keeps what the tasks found in the configuration, swaps a
// verified download in and exits, and refreshes the settings window.
void onUpdateMsg(app& a);
// The download's progress function: records the fraction and, each time
// the whole percent enters a new step of 5, the message "Downloading… N%".
// True when the message changed (the caller then posts).
bool downloadProgress(updater& u, double fraction);
// Copies the update state into the settings window's state.
void updateUI(app& a, UIState& st);

// Moves exe aside to exe + ".old", the verified exe + ".download" into its
// place, and starts it with "--after-update" and this process's id. On any
// failure the running build is back under its own name. Errors:
//   "can't replace NAME (is the folder writable?): " + the rename's error
//   "couldn't move the new version into place: " + the rename's error
//   "the new version wouldn't start, kept this one: " + the system's error
Error swapAndRestart(const std::string& exe, std::chrono::milliseconds retryDelay = kRenameRetryDelay);

// The first start-up step, before the single-instance lock: for each
// "--after-update" followed by a decimal process id, waits up to 15 s for
// that process to end, so that the new build does not meet the old one's
// lock. Anything else is ignored.
void afterUpdate(const std::vector<std::string>& args);
// Once the record exists: starts the task that deletes a leftover
// exe + ".old" (on every start), and logs a finished update.
void finishUpdate(app& a);
