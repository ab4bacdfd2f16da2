// "Start with Windows": a value named "Pelmar" under the current user's Run
// key, holding the program's path in double quotes.
#pragma once

#include <string>

// True when the value exists as a string, whatever it holds.
bool startupEnabled();
// Writes the value for `exe`, or deletes it. Failures are ignored; the next
// startupEnabled tells what happened.
void setStartup(bool on, const std::string& exe);
