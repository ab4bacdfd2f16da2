// Anti-aliased polygon coverage by signed-area accumulation.
//
// Each edge adds, to every cell (pixel) it passes through, the signed area it
// covers to its right within that cell's row, split between the cell and its
// right neighbour so that one running sum along the row gives each pixel's
// coverage. Coverage is min(1, |sum|): edges of the same winding saturate
// where shapes overlap, opposite windings cancel (holes).
//
// Every edge also marks, in a bitmap per row, which blocks of four cells it
// touched. Between touched blocks the coverage cannot change, so the sweep
// visits only those blocks, found a word of the bitmap at a time: each
// stretch of touched blocks becomes a span with a coverage byte per pixel,
// and each gap between them a run of one coverage. The inside of a shape is
// blended run by run, an edge pixel by pixel without a test per cell, and
// work follows the outline rather than the area. Cells and bits are cleared
// while they are read, so a reset costs nothing per pixel, and every buffer
// only ever grows: after warm-up a fill allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Pixels X .. X+N-1 of a row: either a run that shares coverage Cov
// (1-255), or, where Mask is set, pixels with a coverage byte each (0-255)
// in Mask[0 .. N-1].
struct CoverageSpan {
    int X = 0, N = 0;
    uint8_t Cov = 0;
    const uint8_t* Mask = nullptr;

    uint8_t at(int x) const { return Mask ? Mask[x - X] : Cov; }
};

struct CoverageRow {
    int Y = 0;
    std::span<const CoverageSpan> Spans;  // left to right; spans and masks valid until the next row
};

class CoverageRaster {
public:
    // Starts a fill of the pixel region x0 .. x0+w-1, y0 .. y0+h-1. Lines are
    // given in the same coordinates; what lies outside the region is clipped.
    void reset(int x0, int y0, int w, int h);
    // Adds one edge. Coordinates must be finite.
    void line(double x0, double y0, double x1, double y1);
    // The next row that has coverage, top to bottom; false after the last.
    // Reading every row also leaves the raster clean for the next reset.
    bool next(CoverageRow& row);

private:
    static constexpr int kBlockShift = 2;  // blocks of 4 cells

    void lineInRegion(double x0, double y0, double x1, double y1);
    void addSpan(float* rowCells, int row, double xa, double xb, float d);
    // Marks cells lo .. hi of the row as touched.
    void touch(int row, int lo, int hi);

    int ox_ = 0, oy_ = 0, w_ = 0, h_ = 0;
    int stride_ = 0;  // w_ + 2: an edge on the right border writes two cells past it
    int words_ = 0;   // bitmap words per row
    int row_ = 0;     // next row to read
    std::vector<float> cells_;
    std::vector<uint64_t> touched_;  // words_ per row, one bit per block
    std::vector<CoverageSpan> spans_;
    std::vector<uint8_t> mask_;  // the row's per-pixel coverage, by cell
};

// The thread's rasterizer, shared by every fill on that thread.
CoverageRaster& sharedRaster();
