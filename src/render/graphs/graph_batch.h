// Shapes of one colour gathered in device pixels and filled in one coverage
// pass. A row of 24 LED segments or a column of bar segments then costs one
// fill instead of one per shape. The shapes of a batch must not overlap
// (overlaps saturate rather than blend twice), which the visuals' gaps ensure.
#pragma once

#include <span>

#include "gfx/canvas/canvas.h"

class ShapeBatch {
public:
    // Takes the thread's scratch polygon list, emptied. One batch at a time
    // per thread; the list only grows, so steady drawing allocates nothing.
    explicit ShapeBatch(Canvas& c);
    ShapeBatch(const ShapeBatch&) = delete;
    ShapeBatch& operator=(const ShapeBatch&) = delete;

    // Logical units; a rectangle without area adds nothing.
    void rect(double x, double y, double w, double h);
    // The outline of the rectangle, t device pixels thick, solid when too
    // thick to leave an inside (as Canvas::RoundRing with radius 0).
    void frame(double x, double y, double w, double h, double t);
    // The polygon Canvas::RoundRect fills; nothing without area.
    void roundRect(double x, double y, double w, double h, double r);
    // The polygon Canvas::Circle fills.
    void disc(double cx, double cy, double r);
    void poly(std::span<const P> pts);
    // A straight stroke with round ends, as Canvas::Stroke of two points.
    void line(P a, P b, double width);

    bool empty() const { return ps_.size() == 0; }
    const Polys& polys() const { return ps_; }
    // Fills everything gathered and starts over.
    void fill(Color col);
    template <Shader Sh>
    void fill(Sh&& shader) {
        fillPx(c_, ps_, shader);
        ps_.clear();
    }
    // A colour per device column from x0 on (fillPxColumns).
    void fillColumns(std::span<const Color> cols, int x0) {
        fillPxColumns(c_, ps_, cols, x0);
        ps_.clear();
    }
    // A colour per device row, blended run by run.
    template <RowShader Sh>
    void fillRows(Sh&& rowColour) {
        fillPxRows(c_, ps_, rowColour);
        ps_.clear();
    }

private:
    Canvas& c_;
    Polys& ps_;
};
