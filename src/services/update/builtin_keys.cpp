/*
 * Hands out a view of the generated key list without copying.
 */
#include "services/update/builtin_keys.h"

#include "builtin_key_list.inc"  // generated from PELMAR_UPDATE_KEYS

std::string_view BuiltinKeyList() { return kBuiltinKeyList; }
