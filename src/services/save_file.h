// Replacing a file so that readers see either the old or the new content,
// never a part of the new one, also after a crash.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

// The file that saving to `path` replaces: `path` itself, or, when `path` is
// a symbolic link, the file the link (and any link it leads to) names. A
// saved file that is a link keeps its link: the file behind it gets the new
// content, so a configuration kept elsewhere and linked in stays where it is.
std::string SaveTarget(const std::string& path);

// Writes `bytes` to SaveTarget(path) + ".tmp" and moves that over the
// target: creates the parent folders; removes whatever file or link is at
// the temporary name (an interrupted save's leftover) and creates it anew,
// exclusively, so that nothing planted there is written through; writes,
// closes and puts it on the disk; gives it the permissions of the file it
// replaces (new files: 644 less the process's mask); renames. On failure
// the old file is untouched and the temporary file removed.
Error WriteFileAtomic(const std::string& path, std::string_view bytes);
