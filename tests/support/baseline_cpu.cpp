// Linked into a test binary in place of the library's processor check, so
// the vector loops take their baseline (SSE2) path on any machine: the
// tests then hold both paths to the same pixels.
#include "gfx/canvas/cpu.h"

bool hasAvx2() { return false; }
