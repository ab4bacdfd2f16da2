// The destination list beside the map: watched (flagged) connections first,
// one to a row with their category tag, then the other places in one or two
// columns, busiest first.
#include <algorithm>
#include <cmath>

#include "core/num.h"
#include "core/utf8.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/map/map.h"
#include "render/piece/faces.h"

namespace {

constexpr double kPitch = 16, kFirstBaseline = 12;
// From this width the unflagged entries go in two columns.
constexpr double kTwoColumns = 260;

struct ShortTag {
    std::string_view category, tag;
};
constexpr ShortTag kTags[] = {{"telemetry", "TLM"}, {"tracker", "TRK"}};

// The category's tag: its short form, else its first three bytes in upper
// case, never cutting a character in half.
std::string categoryTag(std::string_view category) {
    for (const ShortTag& t : kTags)
        if (t.category == category) return std::string(t.tag);
    const std::string up = upperText(category);
    size_t n = 0;
    while (n < up.size()) {
        // At least 1, so that the loop moves on whatever length comes back. Two 2-byte characters
        // give a tag of just the first, since both would take 4 bytes.
        const size_t len = std::max<size_t>(1, Utf8SeqLen(up, n));
        if (n + len > 3) break;
        n += len;
    }
    return up.substr(0, n);
}

std::string cased(std::string_view s, bool upper) { return upper ? upperText(s) : std::string(s); }

std::string flaggedText(const GeoPoint& g, bool upper) {
    std::string t = cased(g.Host, upper);
    if (!g.Proc.empty()) t += "  \u00b7  " + cased(g.Proc, upper);
    if (!g.Label.empty()) t += "  \u00b7  " + cased(g.Label, upper);
    return t;
}

// Rows count from 0, so row 2 has its baseline at Y + 12 + 32 = Y + 44.
double baseline(double Y, int row) { return Y + kFirstBaseline + kPitch * row; }

void flaggedRow(Canvas& c, const PTheme& th, const GeoRow& r, double z, double X, double Y, double W) {
    const double y = baseline(Y, r.row);
    const double m = Measure(c, th.FSub, r.tag, 0.82 * z, 0.6);
    c.RoundRect(r.col, X, y - 10, m + 8, 13, 0);
    Text(c, th.FSub, r.tag, {12, 6, 6, 255}, 0, 0.82 * z, X + 4, y, 0.6);
    // The text starts at X + m + 14 and may be W - m - 42 wide, so it ends by X + W - 28, which
    // leaves 24 units for the count that ends at X + W - 4.
    Text(c, th.FSub, ellipsizeTracked(c, th.FSub, r.text, z, W - (m + 8) - 34, 0.3), r.col, 0, z, X + m + 14, y,
         0.3);
    Text(c, th.FSub, FormatInt(r.count), r.col, 2, z, X + W - 4, y, 0);
}

void unflaggedEntry(Canvas& c, const PTheme& th, const GeoRow& r, bool highlight, double z, double cw, double X,
                    double Y) {
    const double x0 = X + r.column * cw, y = baseline(Y, r.row);
    const std::string count = FormatInt(r.count);
    if (highlight) {  // the busiest place, on a bar of the accent
        c.RoundRect(th.A, x0, y - 11, cw - 8, 15, 0);
        const double w = Text(c, th.FSub, ellipsizeTracked(c, th.FSub, r.text, z, cw - 42, 0.5), hudInk, 0, z,
                              x0 + 4, y, 0.5);
        // The process name follows the drawn width w of the place, and is dropped unless more than
        // 36 units remain for it.
        if (!r.proc.empty() && w < cw - 88)
            Text(c, th.FSub, ellipsizeTracked(c, th.FSub, r.proc, 0.9 * z, cw - 52 - w, 0.3), lerpA(hudInk, 0.6),
                 0, 0.9 * z, x0 + 8 + w, y, 0.3);
        Text(c, th.FSub, count, hudInk, 2, z, x0 + cw - 12, y, 0);
        return;
    }
    // dotPx takes pixels, unlike the text calls around it, hence the factor c.S.
    dotPx(c, th.A2, isStyle(th, "term"), (x0 + 3) * c.S, (y - 3.5) * c.S, 2 * c.S);
    const double w =
        Text(c, th.FSub, ellipsizeTracked(c, th.FSub, r.text, z, cw - 40, 0.3), th.Text2, 0, z, x0 + 10, y, 0.3);
    if (!r.proc.empty() && w < cw - 70)
        Text(c, th.FSub, Ellipsize(c, th.FSub, r.proc, 0.9 * z, cw - 40 - w - 6), th.Text3, 0, 0.9 * z,
             x0 + 14 + w, y, 0);
    Text(c, th.FSub, count, th.Text, 2, z, x0 + cw - 12, y, 0);
}

}  // namespace

// Lays out the list without drawing: sorts pointers to the places, splits them into flagged and
// unflagged, then shares out the rows that fit in H. The drawing code relies on the order of the
// result, flagged rows first and then the busiest unflagged place.
std::vector<GeoRow> geoListRows(std::span<const GeoPoint> dests, double W, double H, bool upper) {
    std::vector<const GeoPoint*> order;
    order.reserve(dests.size());
    for (const GeoPoint& g : dests) order.push_back(&g);
    std::sort(order.begin(), order.end(), [](const GeoPoint* a, const GeoPoint* b) {
        const bool fa = !a->Flag.empty(), fb = !b->Flag.empty();
        if (fa != fb) return fa;
        if (a->Count != b->Count) return a->Count > b->Count;
        if (a->Label != b->Label) return a->Label < b->Label;
        // The pointers are into one span, so comparing them keeps equal places in input order,
        // which std::sort alone does not promise.
        return a < b;
    });
    // The sort put the flagged places in front, so the first unflagged one marks the split: F
    // before it, U from it on.
    const auto firstUnflagged =
        std::find_if(order.begin(), order.end(), [](const GeoPoint* g) { return g->Flag.empty(); });
    const int F = int(firstUnflagged - order.begin()), U = int(order.end() - firstUnflagged);

    const int rows = std::max(1, int(std::floor(H / kPitch)));
    // One row is held back for unflagged places if there are any. With H = 64 there are 4 rows; F
    // = 6 and U = 3 give R = 3, while U = 0 would give R = 4.
    const int R = U > 0 ? std::min(rows - 1, F) : std::min(rows, F);
    std::vector<GeoRow> out;
    for (int k = 0; k < R; ++k) {
        const GeoPoint& g = *order[size_t(k)];
        GeoRow r;
        r.row = k;
        r.flagged = true;
        r.count = g.Count;
        r.col = FlagColor(g.Flag);
        if (k == R - 1 && F > R) {
            // The last flagged row stands for itself and every one not shown.
            r.tag = '+';
            // With F = 6 and R = 3, two rows show their own place and the third reads +4.
            r.tag += FormatInt(F - R + 1);
            r.text = cased(g.Host, upper) + " and others";
        } else {
            r.tag = categoryTag(g.Flag);
            r.text = flaggedText(g, upper);
        }
        out.push_back(std::move(r));
    }
    const int free = rows - R, columns = W < kTwoColumns ? 1 : 2;
    // When free is 0 the bound is 0 too, so the remainder and division by free below are not
    // reached.
    for (int k = 0; k < U && k < columns * free; ++k) {
        const GeoPoint& g = *order[size_t(F + k)];
        GeoRow r;
        // Fills the first column downwards before the second: with free = 3, k = 4 lands in column
        // 1, one row below R.
        r.row = R + k % free;
        r.column = k / free;
        r.text = cased(g.Label, upper);
        r.proc = cased(g.Proc, upper);
        r.count = g.Count;
        out.push_back(std::move(r));
    }
    return out;
}

void drawGeoList(Canvas& c, const PTheme& th, const Data& d, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    const double z = isStyle(th, "term") ? 15 : 10.5;
    if (d.Dests.empty()) {
        Text(c, th.FSub, "no remote connections", th.Text3, 0, z, X, Y + kFirstBaseline, 0.3);
        return;
    }
    const bool hud = isStyle(th, "hud");
    // Must split at the same width as geoListRows, or entries of column 1 would be placed a full W
    // to the right.
    const double cw = W / (W < kTwoColumns ? 1 : 2);
    bool first = true;
    // This r hides the rectangle r, so the loop works with the X, Y and W copied above. Passing
    // hud as the case flag makes the row texts upper case in that style.
    for (const GeoRow& r : geoListRows(d.Dests, W, H, hud)) {
        if (r.flagged) {
            flaggedRow(c, th, r, z, X, Y, W);
        } else {
            // Unflagged rows arrive busiest first, so clearing first after one entry limits the
            // accent bar to the top place.
            unflaggedEntry(c, th, r, hud && first, z, cw, X, Y);
            first = false;
        }
    }
}
