/*
 * Repairs a configuration in memory and turns it into JSON, driven by tables that bind each key to
 * a member. Encode walks the Config table through writeRecord, which hands each member to
 * ValueWriter; widgets and pieces lead back into writeRecord with tables of their own. The reader
 * looks up keys in the same tables. Sanitize has to run before the piece list is used, since it
 * creates the list when there is none.
 */
#include "core/config.h"

#include <cstdint>

#include "core/catalogue.h"
#include "core/config_fields.h"
#include "core/json_write.h"
#include "core/num.h"
#include "core/styles.h"

namespace {

// A key absent from the file leaves the default in place, so OmitEmpty suits only members whose
// default is empty. "shadow" starts at 0.4: leaving out a 0 would bring 0.4 back on the next load.
// "pieces" is written even as [], because an absent list makes Sanitize create the default set
// again.
const FieldDef<Config> configFields[] = {
    {"hue", &Config::Hue},
    {"saturation", &Config::Sat},
    {"panel_opacity", &Config::PanelOpacity},
    {"opacity", &Config::Opacity},
    {"scale", &Config::Scale},
    {"clock_24h", &Config::Clock24},
    {"clock_seconds", &Config::ShowSeconds},
    {"net_bits", &Config::NetBits},
    {"locked", &Config::Locked},
    {"click_through", &Config::ClickThrough},
    {"layer", &Config::Layer},
    {"adapter", &Config::Adapter},
    {"widgets", &Config::Widgets, true},
    {"style", &Config::Style},
    {"style_colors", &Config::StyleColors},
    {"galactic_year", &Config::Galactic},
    {"spotter_off", &Config::SpotterOff},
    {"shadow", &Config::Shadow},
    {"ping_host", &Config::PingHost},
    {"week_monday", &Config::WeekMon},
    {"hide_tray", &Config::HideTray},
    {"update_keys", &Config::UpdKeys, true},
    {"update_revoked", &Config::UpdRevoked, true},
    {"update_feed", &Config::UpdFeed, true},
    {"update_installed", &Config::UpdJustInstalled, true},
    {"update_seen", &Config::UpdSeen, true},
    {"pieces", &Config::Pieces},
    {"next_id", &Config::NextID},
};

const FieldDef<PieceCfg> pieceFields[] = {
    {"id", &PieceCfg::ID},         {"source", &PieceCfg::Source}, {"parts", &PieceCfg::Parts},
    {"style", &PieceCfg::Style},   {"visual", &PieceCfg::Visual}, {"hue", &PieceCfg::Hue},
    {"w", &PieceCfg::W},           {"h", &PieceCfg::H},           {"x", &PieceCfg::X},
    {"y", &PieceCfg::Y},           {"placed", &PieceCfg::Placed}, {"size", &PieceCfg::Size, true},
};

const FieldDef<WidgetCfg> widgetFields[] = {
    {"visible", &WidgetCfg::Visible},
    {"placed", &WidgetCfg::Placed},
    {"x", &WidgetCfg::X},
    {"y", &WidgetCfg::Y},
};

// Declared ahead because ValueWriter and writeRecord call each other.
template <class R>
void writeRecord(JsonWriter& w, const R& rec, std::span<const FieldDef<R>> fields);

struct ValueWriter {
    JsonWriter& w;
    void operator()(double v) { w.number(v); }
    void operator()(bool v) { w.boolean(v); }
    void operator()(int64_t v) { w.integer(v); }
    void operator()(int32_t v) { w.integer(v); }
    void operator()(const std::string& v) { w.string(v); }
    void operator()(const std::vector<std::string>& list) {
        w.beginArray();
        for (const std::string& s : list) w.string(s);
        w.endArray();
    }
    // Dereferences without a check: an absent map is skipped earlier only because the "widgets"
    // entry sets OmitEmpty, so that flag has to stay.
    void operator()(const std::optional<std::map<std::string, WidgetCfg>>& map) {
        w.beginObject();
        for (const auto& [source, wc] : *map) {  // std::map: ascending byte order
            w.key(source);
            writeRecord(w, wc, WidgetFields());
        }
        w.endObject();
    }
    void operator()(const std::optional<std::vector<std::shared_ptr<PieceCfg>>>& pieces) {
        if (!pieces) {
            w.beginArray();  // never reached after Sanitize; an absent list reads back the same
            w.endArray();
            return;
        }
        w.beginArray();
        for (const auto& p : *pieces) writeRecord(w, *p, PieceFields());
        w.endArray();
    }
};

struct IsEmpty {
    bool operator()(double v) const { return v == 0; }
    bool operator()(bool v) const { return !v; }
    bool operator()(int64_t v) const { return v == 0; }
    bool operator()(int32_t v) const { return v == 0; }
    bool operator()(const std::string& v) const { return v.empty(); }
    bool operator()(const std::vector<std::string>& v) const { return v.empty(); }
    bool operator()(const std::optional<std::map<std::string, WidgetCfg>>& v) const { return !v || v->empty(); }
    bool operator()(const std::optional<std::vector<std::shared_ptr<PieceCfg>>>& v) const { return !v || v->empty(); }
};

template <class R>
void writeRecord(JsonWriter& w, const R& rec, std::span<const FieldDef<R>> fields) {
    w.beginObject();
    for (const FieldDef<R>& f : fields) {
        // The lambda is instantiated for each member type, which selects the matching IsEmpty and
        // ValueWriter overloads. Its early return skips one field, not the rest of the record.
        std::visit(
            [&](auto member) {
                const auto& value = rec.*member;
                if (f.OmitEmpty && IsEmpty{}(value)) return;
                w.key(f.Key);
                ValueWriter{w}(value);
            },
            f.Ref);
    }
    w.endObject();
}

}  // namespace

std::span<const FieldDef<Config>> ConfigFields() { return configFields; }
std::span<const FieldDef<PieceCfg>> PieceFields() { return pieceFields; }
std::span<const FieldDef<WidgetCfg>> WidgetFields() { return widgetFields; }

void Config::Sanitize() {
    Hue = clampf(Hue, 0, 360);
    Sat = clampf(Sat, 0, 1);
    PanelOpacity = clampf(PanelOpacity, 0, 1);
    Opacity = clampf(Opacity, 0.15, 1);
    Scale = clampf(Scale, 0.6, 2);
    Shadow = clampf(Shadow, 0, 1);
    if (PingHost.empty()) PingHost = kDefaultPingHost;
    // An unknown layer falls back to 0 rather than to the nearest valid one: 3 gives 0, not 2.
    if (Layer < 0 || Layer > 2) Layer = 0;
    // A null "widgets" in the file leaves no map, and the migration below searches one. With an
    // empty map every default source gets an unplaced piece.
    if (!Widgets) Widgets.emplace();
    if (!IsStyleID(Style)) Style = "hud";

    if (!Pieces) {
        Pieces.emplace();
        for (const SourceDef& src : Sources()) {
            if (!src.InDefaultSet) continue;
            NextID += 1;
            auto p = std::make_shared<PieceCfg>();
            p->ID = NextID;
            p->Source = src.ID;
            p->Parts = defaultParts(src.ID);
            // The member's own default, 0, would be a hue of the piece's own; a negative value
            // follows the global colour.
            p->Hue = -1;
            auto legacy = Widgets->find(std::string(src.ID));
            if (legacy != Widgets->end()) {
                if (!legacy->second.Visible) continue;  // hidden: the id stays used
                p->X = legacy->second.X;
                p->Y = legacy->second.Y;
                p->Placed = legacy->second.Placed;
            }
            Pieces->push_back(std::move(p));
        }
        Widgets.reset();
    }

    for (const auto& p : *Pieces) {
        if (p->Parts.empty()) p->Parts = defaultParts(p->Source);
        // Raises NextID above every id in the list: starting at 5, ids 3 and 7 give 8. INT64_MAX
        // is kept as it is, since adding 1 would overflow.
        if (p->ID >= NextID) NextID = p->ID == INT64_MAX ? p->ID : p->ID + 1;
    }
}

// Writes the values as they stand, without sanitizing first; a failure surfaces only in the result
// of finish.
Error Config::Encode(std::string& out) const {
    JsonWriter w;
    writeRecord(w, *this, ConfigFields());
    return w.finish(out);
}
