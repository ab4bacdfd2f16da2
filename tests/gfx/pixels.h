// Pixel probes for canvas tests.
#pragma once

#include <array>
#include <ostream>

#include "gfx/canvas/canvas.h"

// One premultiplied pixel as four numbers, so failures print readably.
struct Px {
    int R = 0, G = 0, B = 0, A = 0;
    bool operator==(const Px&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(" << p.R << ", " << p.G << ", " << p.B << ", " << p.A << ")";
}

inline Px pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

inline Px pixel(const Canvas& c, int x, int y) { return pixel(*c.Img, x, y); }

inline constexpr Px clear{0, 0, 0, 0};
inline constexpr Color white{255, 255, 255, 255};
inline constexpr Color red{255, 0, 0, 255};

// Pixels for which pred holds.
inline int countWhere(const Image& img, bool (*pred)(Px)) {
    int n = 0;
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x) n += pred(pixel(img, x, y));
    return n;
}

// Pixels whose alpha is not zero.
inline int drawnCount(const Image& img) {
    int n = 0;
    for (size_t i = 3; i < img.Pix.size(); i += 4) n += img.Pix[i] != 0;
    return n;
}
