// The program's entry and its start-up order, in stages a test can run
// one by one against the fake platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"

inline constexpr std::string_view kInstanceLockName = "Local\\PelmarDesktopWidgets";
inline constexpr std::string_view kMainTitle = "Pelmar";
inline constexpr std::string_view kShowSettingsMessage = "PelmarShowSettings";
inline constexpr std::string_view kTaskbarCreatedMessage = "TaskbarCreated";

// The whole run: start-up, the event loop, shutdown. `args` is the command
// line after the program name, UTF-8.
int pelmarMain(const std::vector<std::string>& args);

// The first start-up stage: the after-update wait, the single-instance
// lock, DPI awareness, the record with its folders, configuration, fonts
// and hardware names. Nothing runs yet and no window exists. Null when
// another instance holds the lock; that one has been signalled.
std::unique_ptr<app> newApp(const std::vector<std::string>& args);
// The second stage: the counter monitor, the first snapshot, the event
// handler, the hidden main window, the registered messages, the widgets,
// the tray icon and the first tick's timer. Then the loop may run.
void openApp(app& a);
// After the loop: the tray icon goes and the configuration is saved.
void closeApp(app& a);
// newApp then openApp: the start-up order up to the loop.
std::unique_ptr<app> startApp(const std::vector<std::string>& args);

// The folder part of a path, without the separator; empty when it has none.
std::string folderOf(std::string_view path);
// base, a separator and name; the separator is the one base already uses
// (a backslash for Windows paths, else a slash).
std::string joinPath(std::string_view base, std::string_view name);
