// The resolver cache: Linux keeps none that a program may list (a caching
// daemon, when one runs, offers no such table), so it is reported as not
// available and the spotter says so in its status.
#include "platform/platform.h"

namespace plat {

bool dnsCacheAvailable() { return false; }
std::vector<std::string> dnsCacheNames() { return {}; }
std::vector<std::string> dnsCacheAddresses(const std::string&) { return {}; }

}  // namespace plat
