// The key list compiled into the program: the release signing keys it trusts
// out of the box, in the key-list format of keys.h. It is the build setting
// PELMAR_UPDATE_KEYS; by default it holds only its two comment lines, so the
// trusted keys are then exactly those of the configuration.
#pragma once

#include <string_view>

std::string_view BuiltinKeyList();
