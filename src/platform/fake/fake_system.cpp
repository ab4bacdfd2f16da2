#include "platform/fake/fake_platform.h"

namespace plat::fake {

void resetSystem() {}

}  // namespace plat::fake
