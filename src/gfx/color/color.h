// A non-premultiplied 8-bit colour: every drawing operation takes this form.
#pragma once

#include <cstdint>

struct Color {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    bool operator==(const Color&) const = default;
};
