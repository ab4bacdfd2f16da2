// Replacing a file so that readers see either the old or the new content,
// never a part of the new one, also after a crash.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

// Creates the parent folders, writes `bytes` to path + ".tmp", puts it on
// the disk and moves it over `path`. On failure the old file is untouched
// and the temporary file removed.
Error WriteFileAtomic(const std::string& path, std::string_view bytes);
