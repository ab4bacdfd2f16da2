// The traffic map's moving parts: a light dot travelling along each arc from
// home to a destination, and a pulse ring around home. A full render leaves
// them out of its image and lists them in a GeoAnim; the animation timer
// then makes each frame from a copy of that still image, so the map itself
// is drawn once a second and only the dots are drawn at the timer's rate.
#pragma once

#include <string_view>
#include <vector>

#include "gfx/canvas/canvas.h"

// One travelling dot's path, in pixels: the quadratic curve from `a` (home)
// through the control point `ctl` to `b` (the destination).
struct animArc {
    P a, ctl, b;
    double r = 0;     // dot radius
    double seed = 0;  // phase offset, 0 to 1

    // Draws the dot where it is at t seconds: a dot of radius r under a
    // halo of 2.2·r, both white.
    void draw(Image& img, double t) const;
};

// The animation layer of one rendered map piece, pixels throughout.
struct GeoAnim {
    std::vector<animArc> arcs;
    P home;
    bool hasHome = false;
    Color col;     // the home pulse
    double s = 1;  // the canvas scale the piece was rendered at

    // False for a map with no arcs and no home: every frame would be the
    // still image itself.
    bool Moves() const { return !arcs.empty() || hasHome; }

    // Writes into `out` a copy of `base` with every dot and the home pulse
    // at t seconds. The base is only read, so every frame starts from the
    // same still picture; `out` is the caller's, reused from frame to frame,
    // so once it has held a frame of this size no frame allocates.
    void Frame(const Image& base, double t, Image& out) const;
};

// A phase offset in [0, 1) from a text: its 32-bit FNV-1a hash modulo 1000,
// divided by 1000. Dots of different places then do not move in step.
double seed(std::string_view text);

// n + 1 points on the circle, point i at angle 2πi/n, the last equal to the
// first; written into `out`, which is reused between calls. Empty for n < 1.
void circleBase(std::vector<P>& out, int n, double cx, double cy, double r);

// The home pulse at t seconds: a ring growing from radius 4·unit to 13·unit
// every two seconds while fading out, `unit` wide, in the canvas's units.
void homePulse(Canvas& c, Color col, double cx, double cy, double unit, double t);
