// Whole-file reads and replacing writes, with UTF-8 paths on every target.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"

// A path from UTF-8 text (on Windows the wide form is used underneath).
std::filesystem::path PathFromUtf8(std::string_view utf8);

std::string Utf8FromPath(const std::filesystem::path& p);

// The whole file; an error when it cannot be opened or read.
Error ReadFile(const std::string& path, std::string& out);
