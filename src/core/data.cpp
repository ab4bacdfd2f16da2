/*
 * Keeps sample histories bounded and turns byte counts into short GiB text.
 */
#include "core/data.h"

#include <algorithm>

#include "core/num.h"

void Hist::append(double v) {
    if (V.size() >= kCap) {
        // Shifting in place drops the oldest sample without reallocating, so spans over V stay
        // valid.
        std::move(V.begin() + 1, V.end(), V.begin());
        V.back() = v;
        return;
    }
    V.push_back(v);
}

std::string gb(uint64_t bytes) {
    double q = double(bytes) / double(uint64_t(1) << 30);
    return FormatFixed(q, q >= 10 ? 0 : 1);
}
