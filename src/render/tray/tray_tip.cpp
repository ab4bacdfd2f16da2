/*
 * Builds the tool tip as UTF-8 text from one sampler reading, converts it to UTF-16 and only then
 * cuts it, since the limit counts UTF-16 units and not bytes.
 */
#include "render/tray/tray_tip.h"

#include "core/config.h"
#include "core/data.h"
#include "core/num.h"
#include "core/utf8.h"
#include "render/piece/series.h"

namespace {

// A negative value means there is no reading and shows as a dash; a true zero shows as "0%".
std::string percentOrDash(double v) { return v < 0 ? "\u2013" : FormatFixed(v, 0) + "%"; }

std::u16string utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SeqLen(s, i);
        char32_t cp = 0xFFFD;
        if (n) cp = Utf8Decode(s.substr(i, n));
        // A byte that starts no valid sequence becomes one U+FFFD and is stepped over alone, so
        // the loop always moves on.
        i += n ? n : 1;
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

}  // namespace

std::u16string TrayTip(const Config& cfg, const sample& last, int flagged) {
    const auto [down, downUnit] = FmtRate(cfg.NetBits, last.Down);
    const auto [up, upUnit] = FmtRate(cfg.NetBits, last.Up);
    std::string tip = "Pelmar\nCPU " + percentOrDash(last.CPU) + " \u00b7 RAM " + percentOrDash(last.RAM) +
                      " \u00b7 GPU " + percentOrDash(last.GPU) + "\n\u2193 " + down + " " + downUnit + "  \u2191 " +
                      up + " " + upUnit;
    // This line comes last, so it is the first to be shortened when the tip is too long.
    if (flagged > 0) tip += "\n" + FormatInt(flagged) + " flagged connections";
    std::u16string out = utf16(tip);
    // Every character here lies in the basic plane, so the cut never splits
    // a surrogate pair.
    if (out.size() > kTipUnits) out.resize(kTipUnits);
    return out;
}
