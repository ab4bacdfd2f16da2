// Decoding the configuration file over the defaults.
//
// Rules: keys match fields without regard to ASCII case; unknown keys are
// ignored; a value of the wrong type leaves only that field as it was; null
// empties lists and maps and leaves everything else as it was. Members are
// applied in file order, so of two keys that name the same field the later wins.
#include <limits>

#include "core/catalogue.h"
#include "core/config.h"
#include "core/config_fields.h"
#include "core/files.h"
#include "core/json_read.h"

namespace {

template <class R>
void readRecord(const Json& obj, R& rec, std::span<const FieldDef<R>> fields);

template <class Int>
void readInt(const Json& v, Int& out) {
    // Only integer literals in range: 1.0, 1e3 and 2^63 are wrong types here.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u <= uint64_t(std::numeric_limits<Int>::max())) out = Int(u);
    } else if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i >= std::numeric_limits<Int>::min() && i <= std::numeric_limits<Int>::max()) out = Int(i);
    }
}

struct ValueReader {
    const Json& v;

    void operator()(double& out) {
        if (!v.is_number()) return;
        double d = v.get<double>();
        if (std::isfinite(d)) out = d;  // 1e999 is out of range, not infinity
    }
    void operator()(bool& out) {
        if (v.is_boolean()) out = v.get<bool>();
    }
    void operator()(int64_t& out) { readInt(v, out); }
    void operator()(int32_t& out) { readInt(v, out); }
    void operator()(std::string& out) {
        if (v.is_string()) out = v.get<std::string>();
    }
    void operator()(std::vector<std::string>& out) {
        if (v.is_null()) {
            out.clear();
            return;
        }
        if (!v.is_array()) return;
        std::vector<std::string> list;
        for (const Json& item : v) {
            if (!item.is_string()) return;
            list.push_back(item.get<std::string>());
        }
        out = std::move(list);
    }
    void operator()(std::optional<std::map<std::string, WidgetCfg>>& out) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        if (!v.is_object()) return;
        if (!out) out.emplace();
        for (const auto& [source, entry] : v.items()) {
            // An entry replaces the default one whole: keys missing inside read as false or 0.
            if (entry.is_null()) {
                (*out)[source] = WidgetCfg{};
            } else if (entry.is_object()) {
                WidgetCfg wc;
                readRecord(entry, wc, WidgetFields());
                (*out)[source] = wc;
            }
        }
    }
    void operator()(std::optional<std::vector<std::shared_ptr<PieceCfg>>>& out) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        if (!v.is_array()) return;
        std::vector<std::shared_ptr<PieceCfg>> pieces;
        for (const Json& item : v) {
            if (pieces.size() == kMaxPieces) break;
            // A null or non-object entry names no widget; it is dropped rather
            // than kept as a hole in the list.
            if (!item.is_object()) continue;
            auto p = std::make_shared<PieceCfg>();
            readRecord(item, *p, PieceFields());
            pieces.push_back(std::move(p));
        }
        out = std::move(pieces);
    }
};

template <class R>
void readRecord(const Json& obj, R& rec, std::span<const FieldDef<R>> fields) {
    for (const auto& [key, value] : obj.items()) {
        for (const FieldDef<R>& f : fields) {
            if (!KeyEquals(key, f.Key)) continue;
            const Json& v = value;  // a structured binding, which clang 14 cannot capture
            std::visit([&](auto member) { ValueReader{v}(rec.*member); }, f.Ref);
            break;
        }
    }
}

}  // namespace

Config ConfigFromBytes(std::string_view bytes, bool fileRead) {
    Config c;
    c.Widgets.emplace();
    for (const SourceDef& s : Sources()) (*c.Widgets)[std::string(s.ID)] = WidgetCfg{true, false, 0, 0};
    if (fileRead) {
        std::optional<Json> doc = ParseJson(bytes);
        if (doc && doc->is_object()) readRecord(*doc, c, ConfigFields());
    }
    c.Sanitize();
    return c;
}

bool IsConfigDocument(std::string_view bytes) {
    std::optional<Json> doc = ParseJson(bytes);
    return doc && doc->is_object();
}

Config LoadConfig(const std::string& path) {
    std::string bytes;
    bool ok = !ReadFile(path, bytes);
    return ConfigFromBytes(bytes, ok);
}
