// The inner loops of the glow and shadow effects: flat float spans for the
// blurs and one pixel row of each composite. Each picks an AVX2 variant at
// run time when the processor has it; both variants do the same float
// operations element by element, so the pixels never depend on the machine.
#pragma once

#include <cstddef>
#include <cstdint>

// The two cells a pixel samples along one axis, and the weight of the
// second: f = max(0, (x − 0.5)·0.5), i0 = trunc(f), i1 = min(i0 + 1, last),
// t = f − i0.
struct Tap {
    int i0, i1;
    float t;
};

inline Tap tapAt(int x, int cells) {
    const float f = (float(x) - 0.5f) * 0.5f;
    const float c = f > 0.0f ? f : 0.0f;
    const int i0 = int(c);
    return {i0, i0 + 1 < cells ? i0 + 1 : cells - 1, c - float(i0)};
}

// out = a + b.
void addSpan(float* out, const float* a, const float* b, size_t n);
// out = (hi − lo) ÷ div: box sums turned into averages.
void averageSpan(float* out, const float* hi, const float* lo, size_t n, float div);
// out = (a + (b − a)·t)·gain.
void lerpSpan(float* out, const float* a, const float* b, float t, float gain, size_t n);

// Glow over one row of w pixels from `line`, the row's (w + 1) / 2 cells
// (four floats each, gain applied), each pixel sampled at its tapAt. Pixels
// whose sampled alpha is below 0.5 are left alone; the alpha added is capped
// at 255 and every byte becomes min(255, byte·(1 − a/255) + sample).
void glowRow(uint8_t* p, const float* line, int w);

// Shadow over one row of w pixels from its row of alpha cells (one float per
// two pixels): t = cell·gain, skipped below 1, capped at 235; colours are
// multiplied by 1 − t/255 and alpha becomes t + alpha·(1 − t/255).
void shadowRow(uint8_t* p, const float* cells, int w, float gain);
