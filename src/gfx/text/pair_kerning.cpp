/*
 * Turns a raw GPOS table into lists of subtable offsets once, then answers each glyph pair by
 * searching the table bytes in place. Parse walks from the feature list to the lookups and keeps
 * only pair-adjustment subtables whose fixed header fits. kern walks those lists and asks apply
 * about each subtable, which finds the left glyph with coverageIndex and the value by a pair
 * search or by classOf. Every read goes through Reader, and the stored offsets count from the
 * start of table_, so they stay valid when the object is moved.
 */
#include "gfx/text/pair_kerning.h"

#include <bit>
#include <cstddef>
#include <set>

namespace {

// Big-endian reads that give 0 past the end, so a damaged table reads as
// "nothing here" instead of out of bounds.
struct Reader {
    const std::vector<uint8_t>& t;

    // Compares n with the bytes left rather than adding off + n, which could wrap around for a
    // huge offset and pass.
    bool has(size_t off, size_t n) const { return off <= t.size() && n <= t.size() - off; }
    uint16_t u16(size_t off) const { return has(off, 2) ? uint16_t(t[off] << 8 | t[off + 1]) : 0; }
    uint32_t u32(size_t off) const { return uint32_t(u16(off)) << 16 | u16(off + 2); }
};

constexpr uint16_t pairAdjustment = 2, extension = 9;
constexpr uint16_t xPlacement = 0x1, yPlacement = 0x2, xAdvance = 0x4;

// Bytes of a value record of the given format: two per field present.
size_t valueSize(uint16_t format) { return 2 * size_t(std::popcount(unsigned(format & 0xFF))); }

// Fields sit in the order of their format bits, so the advance follows whichever placements are
// present: format 0x5 puts it at byte 2, format 0x4 at byte 0. The cast restores the sign, so
// 0xFFCE reads as -50.
int xAdvanceOf(const Reader& r, uint16_t format, size_t record) {
    if (!(format & xAdvance)) return 0;
    return int16_t(r.u16(record + valueSize(format & (xPlacement | yPlacement))));
}

// Index of the glyph in a coverage table, or -1.
int coverageIndex(const Reader& r, size_t cov, uint16_t glyph) {
    uint16_t format = r.u16(cov), n = r.u16(cov + 2);
    size_t lo = 0, hi = n;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (format == 1) {
            uint16_t g = r.u16(cov + 4 + 2 * mid);
            if (g == glyph) return int(mid);
            if (g < glyph) lo = mid + 1;
            else hi = mid;
        } else if (format == 2) {
            size_t rec = cov + 4 + 6 * mid;
            uint16_t start = r.u16(rec), end = r.u16(rec + 2);
            if (glyph < start) hi = mid;
            else if (glyph > end) lo = mid + 1;
            else return int(r.u16(rec + 4)) + (glyph - start);
        } else {
            return -1;
        }
    }
    return -1;
}

// A glyph the table does not list belongs to class 0, which is a real row or column of the matrix
// and not a failure.
uint16_t classOf(const Reader& r, size_t def, uint16_t glyph) {
    uint16_t format = r.u16(def);
    if (format == 1) {
        uint16_t start = r.u16(def + 2), n = r.u16(def + 4);
        return glyph >= start && glyph - start < n ? r.u16(def + 6 + 2 * size_t(glyph - start)) : 0;
    }
    if (format != 2) return 0;
    size_t lo = 0, hi = r.u16(def + 2);
    while (lo < hi) {
        size_t mid = (lo + hi) / 2, rec = def + 4 + 6 * mid;
        if (glyph < r.u16(rec)) hi = mid;
        else if (glyph > r.u16(rec + 2)) lo = mid + 1;
        else return r.u16(rec + 4);
    }
    return 0;
}

}  // namespace

PairKerning PairKerning::Parse(std::vector<uint8_t> gpos) {
    PairKerning k;
    // The bytes move in before the Reader is made, because it holds a reference to this vector. An
    // empty table reads version 0 and leaves at the next check.
    k.table_ = std::move(gpos);
    Reader r{k.table_};
    if (r.u16(0) != 1) return {};
    size_t features = r.u16(6), lookupList = r.u16(8);

    // Lookups of every script's 'kern' feature, in lookup order.
    std::set<uint16_t> kernLookups;
    for (size_t i = 0, n = r.u16(features); i < n; ++i) {
        size_t rec = features + 2 + 6 * i;
        if (!r.has(rec, 6) || r.u32(rec) != 0x6B65726E) continue;  // "kern"
        size_t feature = features + r.u16(rec + 4);
        // Scripts often share lookups; the set keeps each index once, so its value is not added
        // twice, and yields them in ascending order.
        for (size_t j = 0, m = r.u16(feature + 2); j < m; ++j) kernLookups.insert(r.u16(feature + 4 + 2 * j));
    }

    uint16_t lookupCount = r.u16(lookupList);
    for (uint16_t index : kernLookups) {
        if (index >= lookupCount) continue;
        size_t lookup = lookupList + r.u16(lookupList + 2 + 2 * size_t(index));
        uint16_t type = r.u16(lookup);
        std::vector<uint32_t> subtables;
        for (size_t s = 0, n = r.u16(lookup + 4); s < n; ++s) {
            size_t sub = lookup + r.u16(lookup + 6 + 2 * s);
            if (type == extension) {
                if (r.u16(sub) != 1 || r.u16(sub + 2) != pairAdjustment) continue;
                // An extension subtable only points to the real one, with a 32-bit offset counted
                // from its own start.
                sub += r.u32(sub + 4);
            } else if (type != pairAdjustment) {
                continue;
            }
            uint16_t format = r.u16(sub);
            // Only the fixed header is checked here; arrays behind it may still run past the end,
            // where reads give 0.
            if ((format == 1 && r.has(sub, 10)) || (format == 2 && r.has(sub, 16))) subtables.push_back(uint32_t(sub));
        }
        if (!subtables.empty()) k.lookups_.push_back(std::move(subtables));
    }
    if (k.lookups_.empty()) return {};
    return k;
}

bool PairKerning::apply(uint32_t sub, uint16_t left, uint16_t right, int& value) const {
    Reader r{table_};
    int covered = coverageIndex(r, sub + r.u16(sub + 2), left);
    if (covered < 0) return false;
    uint16_t format1 = r.u16(sub + 4), format2 = r.u16(sub + 6);
    // Each pair stores a record for both glyphs. The second is never used, but its size counts
    // towards the distance between entries.
    size_t recordSize = valueSize(format1) + valueSize(format2);

    if (r.u16(sub) == 1) {
        // Format 1: per left glyph, a sorted list of right glyphs. A pair not
        // listed leaves the next subtable to try.
        if (size_t(covered) >= r.u16(sub + 8)) return false;
        size_t set = sub + r.u16(sub + 10 + 2 * size_t(covered));
        size_t stride = 2 + recordSize;
        size_t lo = 0, hi = r.u16(set);
        while (lo < hi) {
            size_t mid = (lo + hi) / 2, rec = set + 2 + stride * mid;
            uint16_t g = r.u16(rec);
            if (g == right) {
                value = xAdvanceOf(r, format1, rec + 2);
                return true;
            }
            if (g < right) lo = mid + 1;
            else hi = mid;
        }
        return false;
    }

    // Format 2: a matrix by the two glyphs' classes; any covered left glyph
    // takes its value from here.
    uint16_t c1 = classOf(r, sub + r.u16(sub + 8), left), c2 = classOf(r, sub + r.u16(sub + 10), right);
    uint16_t count1 = r.u16(sub + 12), count2 = r.u16(sub + 14);
    if (c1 >= count1 || c2 >= count2) return false;
    // Rows are left classes and columns right classes: with count2 = 3, c1 = 2, c2 = 1 and 2-byte
    // records, the entry is number 7, at byte 16 + 14 = 30.
    value = xAdvanceOf(r, format1, sub + 16 + (size_t(c1) * count2 + c2) * recordSize);
    return true;
}

int PairKerning::kern(uint16_t left, uint16_t right) const {
    int total = 0;
    for (const std::vector<uint32_t>& lookup : lookups_) {
        for (uint32_t sub : lookup) {
            int v = 0;
            if (apply(sub, left, right, v)) {
                total += v;
                // A subtable that answers ends its lookup even when its value is 0, so a later one
                // cannot override it.
                break;
            }
        }
    }
    return total;
}
