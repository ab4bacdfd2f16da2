#include "platform/fake/fake_platform.h"

namespace plat::fake {

void resetUi() {}

}  // namespace plat::fake
