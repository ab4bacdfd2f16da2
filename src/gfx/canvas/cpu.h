// What the processor running us can do beyond the x86-64 baseline the build
// targets, for the few loops that have a wider variant.
#pragma once

// AVX2, asked once and remembered.
bool hasAvx2();
