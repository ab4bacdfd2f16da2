/*
 * The processor is queried on the first call; later calls reuse the answer.
 */
#include "gfx/canvas/cpu.h"

bool hasAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}
