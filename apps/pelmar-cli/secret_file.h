// Writing a file that holds a secret (a private signing key).
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

// Creates `path` readable and writable by its owner only and writes `bytes`
// into it. Never replaces an existing file: losing a signing key to a typo
// would be worse than the error.
Error WriteSecretFile(const std::string& path, std::string_view bytes);
