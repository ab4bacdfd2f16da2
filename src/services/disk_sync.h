// Making a written file durable before it is relied upon.
#pragma once

#include <string>

#include "core/error.h"

// Asks the system to put the file's data on the disk now (fsync, or
// FlushFileBuffers on Windows), so that a crash or power loss after this
// returns cannot leave it partly written.
Error SyncToDisk(const std::string& path);
