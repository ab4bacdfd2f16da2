/*
 * Passes surface work to the platform layer, presenting only images whose pixel buffer covers
 * their size.
 */
#include "app/app.h"

bool surface::ensure(int32_t width, int32_t height) { return plat::ensureSurface(s, width, height); }

void surface::free() { plat::freeSurface(s); }

void surface::present(plat::Window w, const Image& img, uint8_t alpha, const plat::Point* pos,
                      const plat::IRect* changed) {
    // A negative side cast to size_t would turn huge, so signs are tested first.
    if (img.W <= 0 || img.H <= 0 || img.Pix.size() < size_t(img.W) * size_t(img.H) * 4) return;
    plat::present(w, s, img.Pix.data(), img.W, img.H, alpha, pos, changed);
}
