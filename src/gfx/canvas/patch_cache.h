// Pictures that come out the same for the same inputs, drawn once and laid
// from their kept pixels afterwards.
//
// A picture is drawn onto a transparent image the size of the canvas, cut
// to the pixels it covers and kept under its key; each use lays those
// pixels over the canvas. On a transparent canvas the result is the drawing
// to the bit; over other content it is that content with the picture laid
// on it, as if drawn there, up to the rounding of one blend.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gfx/canvas/canvas.h"

// The bytes of a picture's inputs, in the order the caller adds them.
class PatchKey {
public:
    template <class T>
        requires std::is_trivially_copyable_v<T>
    PatchKey& add(const T& v) {
        bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    PatchKey& add(std::string_view text) {
        add(text.size());
        bytes_.append(text);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class PatchCache {
public:
    // The pictures used longest ago go once the kept pixels pass maxBytes.
    explicit PatchCache(size_t maxBytes) : maxBytes_(maxBytes) {}

    // Lays the picture that `draw` makes on a canvas like `c` for `key`.
    // The key need not name the canvas's size, scale, faces or text shadow:
    // they are added to it here.
    template <class Draw>
    void lay(Canvas& c, PatchKey key, Draw&& draw) {
        const std::string& full = completeKey(key, c);
        if (!find(full)) keep(c, full, draw);
        layLast(c);
    }

    size_t size() const { return patches_.size(); }

private:
    struct Patch {
        std::string key;
        Image pix;  // the covered box, drawn on transparent
        int left = 0, top = 0;
    };

    // Adds the canvas's part to the key, in place: the key is built anew for
    // every use, and a copy would be one more allocation each time.
    static const std::string& completeKey(PatchKey& key, const Canvas& c);
    // Moves the patch of `key` to the back; false when there is none.
    bool find(const std::string& key);
    template <class F>
    void keep(const Canvas& c, const std::string& key, F&& draw) {
        Canvas scratch = c;
        scratch.Img = scratchImage(c.Img->W, c.Img->H);
        draw(scratch);
        keepDrawn(*scratch.Img, key);
    }
    static std::shared_ptr<Image> scratchImage(int w, int h);
    // Cuts the drawn pixels out of the scratch image, which is left clean.
    void keepDrawn(Image& scratch, const std::string& key);
    void layLast(Canvas& c) const;

    size_t maxBytes_;
    size_t bytes_ = 0;
    std::vector<Patch> patches_;  // most recently used last
};
