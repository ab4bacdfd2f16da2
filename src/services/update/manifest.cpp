/*
 * Maps the feed's JSON to a Manifest and back, and builds the text that is signed. One table ties
 * each JSON key to a member, and both the parser and the encoder go through it, so a field added
 * there is read and written. The signed text does not come from the table: payload() has its own
 * list of lines and MalformedField its own rules, and these must be kept in step by hand.
 */
#include "services/update/manifest.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <variant>

#include "core/json_read.h"
#include "core/json_write.h"
#include "core/num.h"
#include "services/quote.h"
#include "services/update/keys.h"
#include "services/update/text.h"

namespace {

using Text = std::string Manifest::*;
using Integer = int64_t Manifest::*;
using TextList = std::vector<std::string> Manifest::*;

// Member is a pointer to a Manifest member; which of the three types the variant holds decides how
// the value is read and written.
struct Field {
    std::string_view Key;
    std::variant<Text, Integer, TextList> Member;
};

// The document's keys in the order they are written.
constexpr Field fields[] = {
    {"app", &Manifest::App},
    {"version", &Manifest::Version},
    {"url", &Manifest::URL},
    {"sha256", &Manifest::SHA256},
    {"size", &Manifest::Size},
    {"notes", &Manifest::Notes},
    {"published", &Manifest::Published},
    {"add_keys", &Manifest::AddKeys},
    {"revoke_keys", &Manifest::Revoke},
    {"key", &Manifest::KeyID},
    {"sig", &Manifest::Sig},
};

const Field* fieldFor(std::string_view key) {
    for (const Field& f : fields)
        if (KeyEquals(f.Key, key)) return &f;
    return nullptr;
}

// Reads one value into its field; the reason it does not fit, or nothing.
std::optional<std::string> readField(const Field& f, const Json& v, Manifest& m) {
    if (v.is_null()) return std::nullopt;
    const std::string key(f.Key);
    if (auto text = std::get_if<Text>(&f.Member)) {
        if (!v.is_string()) return "\"" + key + "\" is not a text";
        // `text` points into the variant: its own star fetches the member pointer, and `.*`
        // applies that to m.
        m.**text = v.get<std::string>();
    } else if (auto integer = std::get_if<Integer>(&f.Member)) {
        // Signed and unsigned numbers are told apart and tested separately. 9223372036854775807
        // fits; 9223372036854775808 is refused instead of wrapping to a negative number. A
        // fraction matches neither branch.
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            m.**integer = v.get<int64_t>();
        } else if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())) {
            m.**integer = int64_t(v.get<uint64_t>());
        } else {
            return "\"" + key + "\" is not a 64-bit whole number";
        }
    } else {
        auto list = std::get<TextList>(f.Member);
        if (!v.is_array()) return "\"" + key + "\" is not a list of texts";
        std::vector<std::string> items;
        for (const Json& item : v) {
            if (!item.is_string()) return "\"" + key + "\" is not a list of texts";
            items.push_back(item.get<std::string>());
        }
        m.*list = std::move(items);
    }
    return std::nullopt;
}

// Takes a copy, so sorting leaves the manifest's own order alone: "b", "a" becomes "a,b".
std::string joinedSorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items[i];
    }
    return out;
}

}  // namespace

// The notes are not tested for line feeds. They stay separable because six lines come before them
// and four after, none holding a line feed of its own, so whatever lies between is the notes. Sig
// is not looked at because payload() does not contain it.
std::string MalformedField(const Manifest& m) {
    const std::pair<std::string_view, const std::string*> lines[] = {
        {"app", &m.App}, {"version", &m.Version}, {"url", &m.URL},
        {"sha256", &m.SHA256}, {"published", &m.Published}, {"key", &m.KeyID},
    };
    for (const auto& [key, text] : lines)
        if (text->find('\n') != std::string::npos) return "\"" + std::string(key) + "\" holds a line feed";
    const std::pair<std::string_view, const std::vector<std::string>*> lists[] = {
        {"add_keys", &m.AddKeys}, {"revoke_keys", &m.Revoke},
    };
    for (const auto& [key, items] : lists) {
        for (const std::string& item : *items) {
            // [] and [""] would both sign as an empty line.
            if (item.empty()) return "\"" + std::string(key) + "\" has an empty item";
            // A single item "a,b" and the two items "a" and "b" would otherwise both be signed as
            // a,b.
            if (item.find_first_of(",\n") != std::string::npos)
                return "\"" + std::string(key) + "\" item " + Quote(item) + " holds a comma or a line feed";
        }
    }
    for (const std::string& id : m.Revoke)
        if (!IsKeyID(id)) return "\"revoke_keys\" item " + Quote(id) + " is not a key id";
    if (!m.KeyID.empty() && !IsKeyID(m.KeyID)) return "\"key\" " + Quote(m.KeyID) + " is not a key id";
    return {};
}

// Lower-casing the checksum and sorting the lists make manifests that differ only in those ways
// sign alike. KeyID is part of the text, so it must be set before signing. Changing a line or its
// place makes existing signatures fail.
std::string Manifest::payload() const {
    const std::string lines[] = {
        "pelmar-update-v1", App, Version, URL, AsciiLower(SHA256), FormatInt(Size), Notes, Published,
        joinedSorted(AddKeys), joinedSorted(Revoke), KeyID,
    };
    std::string out = lines[0];
    for (size_t i = 1; i < std::size(lines); ++i) {
        out += '\n';
        out += lines[i];
    }
    return out;
}

Error ParseManifest(std::string_view bytes, Manifest& out) {
    const std::string prefix = "update feed unreadable: ";
    std::optional<Json> doc = ParseJson(bytes);
    if (!doc) return {prefix + "not valid JSON"};
    if (!doc->is_object()) return {prefix + "not a JSON object"};
    // Filled aside and moved to `out` at the end, so a refused feed changes nothing for the
    // caller.
    Manifest m;
    for (const auto& [key, value] : doc->items()) {
        const Field* f = fieldFor(key);
        if (!f) continue;
        if (std::optional<std::string> why = readField(*f, value, m)) return {prefix + *why};
    }
    if (std::string why = MalformedField(m); !why.empty()) return {prefix + why};
    out = std::move(m);
    return {};
}

std::string EncodeManifest(const Manifest& m) {
    JsonWriter w;
    w.beginObject();
    for (const Field& f : fields) {
        if (auto text = std::get_if<Text>(&f.Member)) {
            w.key(f.Key);
            w.string(m.**text);
        } else if (auto integer = std::get_if<Integer>(&f.Member)) {
            w.key(f.Key);
            w.integer(m.**integer);
        } else if (const auto& list = m.*std::get<TextList>(f.Member); !list.empty()) {
            // Reached only for a list that has items. Empty texts and a zero size are written all
            // the same.
            w.key(f.Key);
            w.beginArray();
            for (const std::string& item : list) w.string(item);
            w.endArray();
        }
    }
    w.endObject();
    std::string json;
    w.finish(json);  // fails only on non-finite numbers, which a manifest has none of
    json += '\n';
    return json;
}
