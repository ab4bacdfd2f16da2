// Loading and saving the configuration file: the reader and serializer of
// core/config, with the file handling that keeps the user's settings: the
// atomic save, and a file that does not parse kept aside instead of being
// saved over.
#pragma once

#include <string>

#include "core/config.h"
#include "core/error.h"

struct LoadedConfig {
    Config Cfg;
    // For the log: what happened to a file that is not a configuration;
    // empty when nothing did.
    std::string Note;
};

// LoadConfig, except that a file that is there but is not a configuration
// document (IsConfigDocument) is first moved to its name + ".bad" (behind a
// link, the file the link names), replacing an older such copy: the
// defaults that are then used, and saved at the next change, would
// otherwise replace it, losing the layout and the revoked keys to one
// stray comma.
LoadedConfig LoadConfigFile(const std::string& path);

Error SaveConfig(const Config& cfg, const std::string& path);
