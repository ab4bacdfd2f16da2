/*
 * Reads, writes and deletes the registry value that makes Windows start the program when the user
 * signs in.
 */
#include "app/start_with_windows.h"

#include <string_view>

#include "platform/platform.h"

namespace {

constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view kValueName = "Pelmar";

}  // namespace

bool startupEnabled() {
    return plat::regRead(plat::Hive::CurrentUser, kRunKey, kValueName).type == plat::RegValue::String;
}

void setStartup(bool on, const std::string& exe) {
    // The quotes keep a path with spaces together as one program name.
    if (on)
        plat::regWriteString(plat::Hive::CurrentUser, kRunKey, kValueName, "\"" + exe + "\"");
    else
        plat::regDelete(plat::Hive::CurrentUser, kRunKey, kValueName);
}
