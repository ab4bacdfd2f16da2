/*
 * Keeps drawn pictures as cropped patches in a list ordered by use, oldest first. A hit is moved
 * to the back; a miss is drawn on a per-thread scratch image, then cropped and appended. Either
 * way the wanted patch ends up last, which is where layLast takes it from.
 */
#include "gfx/canvas/patch_cache.h"

#include <algorithm>

const std::string& PatchCache::completeKey(PatchKey& key, const Canvas& c) {
    return key.add(c.Img->W).add(c.Img->H).add(c.S).add(c.F).add(c.Shadow).bytes();
}

bool PatchCache::find(const std::string& key) {
    auto it = std::find_if(patches_.begin(), patches_.end(), [&](const Patch& p) { return p.key == key; });
    if (it == patches_.end()) return false;
    // The others keep their order: with A, B, C kept, a hit on A gives B, C, A.
    std::rotate(it, it + 1, patches_.end());
    return true;
}

std::shared_ptr<Image> PatchCache::scratchImage(int w, int h) {
    // One per thread, kept clean between uses: a miss then costs the
    // drawing and one look over the image, not a fresh allocation.
    thread_local std::shared_ptr<Image> scratch = std::make_shared<Image>();
    if (scratch->W != w || scratch->H != h) *scratch = Image(w, h);
    return scratch;
}

void PatchCache::keepDrawn(Image& scratch, const std::string& key) {
    int x0 = scratch.W, y0 = scratch.H, x1 = 0, y1 = 0;
    const auto blank = [](const uint8_t* px) { return std::memcmp(px, "\0\0\0\0", 4) == 0; };
    for (int y = 0; y < scratch.H; ++y) {
        const uint8_t* row = scratch.at(0, y);
        // Skipping empty rows also guarantees that the two scans below meet a non-blank pixel and
        // stop.
        if (!anyNonZero(row, size_t(scratch.W) * 4)) continue;
        int left = 0, right = scratch.W;
        while (blank(row + size_t(left) * 4)) ++left;
        while (blank(row + size_t(right - 1) * 4)) --right;
        x0 = std::min(x0, left);
        x1 = std::max(x1, right);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    // When nothing was drawn, x1 - x0 is negative and the patch becomes 0 x 0, still kept so the
    // key hits next time.
    Patch p{key, Image(std::max(0, x1 - x0), std::max(0, y1 - y0)), x0, y0};
    const size_t rowBytes = size_t(p.pix.W) * 4;
    for (int y = 0; y < p.pix.H; ++y) {
        std::memcpy(p.pix.at(0, y), scratch.at(x0, y0 + y), rowBytes);
        // Everything outside the box is already zero, so clearing the box cleans the whole scratch
        // image.
        std::memset(scratch.at(x0, y0 + y), 0, rowBytes);
    }
    bytes_ += p.pix.Pix.size();
    patches_.push_back(std::move(p));
    // The newest stays even when it alone is past the budget.
    size_t drop = 0;
    for (; drop + 1 < patches_.size() && bytes_ > maxBytes_; ++drop) bytes_ -= patches_[drop].pix.Pix.size();
    patches_.erase(patches_.begin(), patches_.begin() + ptrdiff_t(drop));
}

void PatchCache::layLast(Canvas& c) const {
    const Patch& p = patches_.back();
    Image& img = *c.Img;
    for (int y = 0; y < p.pix.H; ++y) overPremul(img.at(p.left, p.top + y), p.pix.at(0, y), size_t(p.pix.W));
}
