// Pair kerning from an OpenType GPOS table.
//
// FreeType reads only the old 'kern' table, and most current fonts (all the
// compiled-in ones among them) keep their kerning in GPOS instead. This reads
// the pair-adjustment lookups of the 'kern' feature and applies them as a
// shaper does to two adjacent glyphs: every lookup adds the value of the
// first of its subtables that covers the left glyph. Only the horizontal
// advance of the first glyph is used; device tables are ignored.
#pragma once

#include <cstdint>
#include <vector>

struct PairKerning {
    // The raw GPOS table; anything malformed or missing leaves no kerning.
    static PairKerning Parse(std::vector<uint8_t> gpos);

    bool empty() const { return lookups_.empty(); }
    // The adjustment between two glyph indices, in font units.
    int kern(uint16_t left, uint16_t right) const;

private:
    std::vector<uint8_t> table_;
    // Per lookup, the table offsets of its pair-adjustment subtables.
    std::vector<std::vector<uint32_t>> lookups_;

    // Whether the subtable covers `left`; if so, `value` gets its adjustment.
    bool apply(uint32_t subtable, uint16_t left, uint16_t right, int& value) const;
};
