// Saving the configuration file: the serializer of core/config through the
// atomic file write, so a failure leaves the previous file whole.
#pragma once

#include <string>

#include "core/config.h"
#include "core/error.h"

Error SaveConfig(const Config& cfg, const std::string& path);
