#!/usr/bin/env python3
"""Generates land_mask.bin, the 720 x 360 land bitmap of the traffic map.

Source: Natural Earth land polygons at 1:50m, as TopoJSON in the npm package
world-atlas (version pinned in package.json; `npm ci` here fetches it).

Cell (c, r) covers longitudes -180 + 0.5c .. -180 + 0.5(c + 1) and latitudes
90 - 0.5r .. 90 - 0.5(r + 1); it is land when any of its 2 x 2 sample points
lies inside a land polygon (even-odd rule), so small islands keep a cell. Bit index c + 720r, byte index // 8, bit index % 8,
least significant bit first.

    python3 generate.py [OUT]      (default: ../land_mask.bin)

After writing, it compares three rows with reference runs of land and prints
how many of their cells agree.
"""
import bisect
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
COLS, ROWS = 720, 360
SUB = 2  # sample points per cell side

# Reference runs of land (degrees of longitude, cell edges) for three rows.
REFERENCE = {
    78: [(-128.5, -59.0), (-57.5, -55.5), (-5.0, 0.5), (1.5, 140.5), (142.0, 144.0), (155.5, 156.5)],
    180: [(-91.5, -90.5), (-80.5, -48.5), (9.0, 43.0), (98.0, 98.5), (99.5, 104.0), (104.5, 105.0),
          (109.0, 117.5), (119.5, 120.0), (127.0, 128.0), (130.0, 131.5)],
    248: [(-72.0, -53.5), (18.5, 22.0), (24.5, 25.0), (115.0, 119.5), (135.0, 136.5), (137.5, 151.0)],
}


def load_topology():
    path = os.path.join(HERE, "node_modules", "world-atlas", "land-50m.json")
    if not os.path.exists(path):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=HERE, check=True)
    with open(path) as f:
        return json.load(f)


def decode_arcs(topo):
    sx, sy = topo["transform"]["scale"]
    tx, ty = topo["transform"]["translate"]
    arcs = []
    for arc in topo["arcs"]:
        x = y = 0
        pts = []
        for dx, dy in arc:
            x += dx
            y += dy
            pts.append((x * sx + tx, y * sy + ty))
        arcs.append(pts)
    return arcs


def rings(topo, arcs):
    def ring_points(indices):
        pts = []
        for i in indices:
            a = arcs[i] if i >= 0 else arcs[~i][::-1]
            pts.extend(a if not pts else a[1:])
        return pts

    for geom in topo["objects"]["land"]["geometries"]:
        polys = geom["arcs"] if geom["type"] == "MultiPolygon" else [geom["arcs"]]
        for poly in polys:
            for ring in poly:
                yield ring_points(ring)


def close_over_pole(pts):
    """A ring around a pole crosses the antimeridian once; on the flat
    longitude-latitude plane it becomes a closed shape only if that jump goes
    via the pole it surrounds."""
    out = []
    for i, (x0, y0) in enumerate(pts):
        out.append((x0, y0))
        x1, y1 = pts[(i + 1) % len(pts)]
        if abs(x1 - x0) > 180:
            pole = -90 if (y0 + y1) < 0 else 90
            side = 180 if x0 > 0 else -180
            out += [(side, y0), (side, pole), (-side, pole), (-side, y1)]
    return out


def rasterize(all_rings):
    edges = []
    for pts in all_rings:
        for i in range(len(pts)):
            (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
    mask = bytearray(COLS * ROWS // 8)
    for r in range(ROWS):
        for k in range(SUB):
            lat = 90 - 0.5 * r - 0.5 * (k + 0.5) / SUB
            xs = sorted(x0 + (lat - y0) * (x1 - x0) / (y1 - y0)
                        for x0, y0, x1, y1 in edges if (y0 <= lat) != (y1 <= lat))
            for c in range(COLS):
                for j in range(SUB):
                    lon = -180 + 0.5 * c + 0.5 * (j + 0.5) / SUB
                    if bisect.bisect_left(xs, lon) % 2:
                        bit = c + COLS * r
                        mask[bit // 8] |= 1 << (bit % 8)
                        break
    return mask


def is_land(mask, c, r):
    bit = c + COLS * r
    return mask[bit // 8] >> (bit % 8) & 1


def compare(mask):
    total = agree = 0
    for r, runs in REFERENCE.items():
        for c in range(COLS):
            lon = -180 + 0.5 * c + 0.25
            want = any(a <= lon <= b for a, b in runs)
            total += 1
            agree += want == bool(is_land(mask, c, r))
    return agree, total


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "land_mask.bin")
    topo = load_topology()
    mask = rasterize([close_over_pole(r) for r in rings(topo, decode_arcs(topo))])
    with open(out, "wb") as f:
        f.write(mask)
    land = sum(bin(b).count("1") for b in mask)
    agree, total = compare(mask)
    print(f"wrote {out}: {len(mask)} bytes, {land} land cells ({100 * land / (COLS * ROWS):.1f} %)")
    print(f"reference rows 78, 180, 248: {agree} of {total} cells agree ({100 * agree / total:.1f} %)")
    print(f"row 0 land cells: {sum(is_land(mask, c, 0) for c in range(COLS))}, "
          f"row 359 land cells: {sum(is_land(mask, c, 359) for c in range(COLS))}")


if __name__ == "__main__":
    main()
