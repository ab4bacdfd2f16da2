// The configuration's file format as data: every record's keys, in the
// order they are written, bound to the fields they fill. The reader and the
// writer both walk these tables, so the two cannot drift apart.
#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "core/config.h"

template <class R>
using FieldRef = std::variant<double R::*, bool R::*, int64_t R::*, int32_t R::*, std::string R::*,
                              std::vector<std::string> R::*,
                              std::optional<std::map<std::string, WidgetCfg>> R::*,
                              std::optional<std::vector<std::shared_ptr<PieceCfg>>> R::*>;

template <class R>
struct FieldDef {
    std::string_view Key;
    FieldRef<R> Ref;
    bool OmitEmpty = false;  // not written when empty (or 0 for numbers)
};

std::span<const FieldDef<Config>> ConfigFields();
std::span<const FieldDef<PieceCfg>> PieceFields();
std::span<const FieldDef<WidgetCfg>> WidgetFields();
