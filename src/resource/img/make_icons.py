#!/usr/bin/env python3
"""Draws the program's icons as PNG files into this folder.

Only the Python standard library is used: every icon is a list of simple
shapes (strokes, discs, rings, polygons) rasterised with 4 x 4 supersampling.
Run it from anywhere; it rewrites the PNG files beside it.
"""
import math
import os
import struct
import zlib

SS = 4  # samples per pixel along each axis

WHITE = (255, 255, 255)
DARK = (0x33, 0x33, 0x33)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def stroke(points, width):
    """A polyline of the given width with round ends and joins."""
    half = width / 2.0
    segs = list(zip(points, points[1:]))
    return lambda x, y: any(seg_dist(x, y, a[0], a[1], b[0], b[1]) <= half for a, b in segs)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_in, r_out, gap_deg=0.0, gap_at_deg=-90.0):
    """A ring; gap_deg opens it around the direction gap_at_deg (screen y down)."""

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not (r_in <= d <= r_out):
            return False
        if gap_deg <= 0:
            return True
        ang = math.degrees(math.atan2(y - cy, x - cx))
        diff = (ang - gap_at_deg + 180.0) % 360.0 - 180.0
        return abs(diff) > gap_deg / 2.0

    return inside


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result

    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded_rect_outline(x0, y0, x1, y1, r, width):
    """Outline of a rounded rectangle, drawn as strokes and quarter arcs."""
    pts = []
    corners = [(x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)]
    for cx, cy, start in corners:
        for k in range(0, 91, 10):
            a = math.radians(start + k)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    pts.append(pts[0])
    return stroke(pts, width)


def gear(cx, cy, r_body, r_tip, r_hole, teeth):
    tooth_half = math.pi / teeth / 2.0

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d < r_hole or d > r_tip:
            return False
        if d <= r_body:
            return True
        ang = math.atan2(y - cy, x - cx) % (2 * math.pi / teeth)
        return abs(ang - math.pi / teeth) <= tooth_half * 1.2

    return inside


def render(size, layers):
    """layers: (shape, colour, alpha 0..1); an alpha of 0 with erase=True clears."""
    rgba = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    c = (0.0, 0.0, 0.0, 0.0)
                    for shape, colour, erase in layers:
                        if shape(x, y):
                            c = (0.0, 0.0, 0.0, 0.0) if erase else (colour[0], colour[1], colour[2], 1.0)
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                pixel = tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(a * 255)),)
            else:
                pixel = (0, 0, 0, 0)
            row.append(pixel)
        rgba.append(row)
    return rgba


def write_png(path, rgba):
    height = len(rgba)
    width = len(rgba[0])
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in rgba)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def draw(name, size, layers):
    write_png(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), render(size, layers))


def fill(shape, colour=WHITE):
    return (shape, colour, False)


def erase(shape):
    return (shape, WHITE, True)


def main():
    # Navigation icons, 40 x 40, white on the teal buttons.
    draw("sample_index.png", 40, [  # a test tube, half filled
        fill(stroke([(15, 5), (25, 5)], 2.5)),
        fill(stroke([(17, 6), (17, 29)], 2.5)),
        fill(stroke([(23, 6), (23, 29)], 2.5)),
        fill(ring(20, 29, 1.75, 4.25, 180, -90)),
        fill(rect(17, 19, 23, 30)),
        fill(disc(20, 30, 3.2)),
    ])
    draw("result_index.png", 40, [  # a report sheet with lines
        fill(rounded_rect_outline(9, 5, 31, 35, 3, 2.5)),
        fill(stroke([(14, 13), (26, 13)], 2.5)),
        fill(stroke([(14, 20), (26, 20)], 2.5)),
        fill(stroke([(14, 27), (22, 27)], 2.5)),
    ])
    draw("qc_index.png", 40, [  # a control chart: axes, a line of points
        fill(stroke([(6, 5), (6, 34), (35, 34)], 2.5)),
        fill(stroke([(11, 25), (17, 15), (23, 22), (31, 10)], 2.2)),
        fill(disc(11, 25, 2.6)),
        fill(disc(17, 15, 2.6)),
        fill(disc(23, 22, 2.6)),
        fill(disc(31, 10, 2.6)),
    ])
    draw("setting_index.png", 40, [  # a gear
        fill(gear(20, 20, 11, 15, 5, 8)),
    ])

    # Window buttons, 24 x 24, white.
    draw("minimize.png", 24, [fill(stroke([(5, 17), (19, 17)], 2.5))])
    draw("shutdown.png", 24, [  # the power symbol
        fill(ring(12, 13, 6.75, 9.0, 70, -90)),
        fill(stroke([(12, 3), (12, 12)], 2.25)),
    ])
    draw("cancellation.png", 24, [  # a person: change the user
        fill(disc(12, 8, 4.5)),
        fill(polygon([(3, 22), (4, 17), (8, 14), (16, 14), (20, 17), (21, 22)])),
    ])

    # Pager arrows, 16 x 16, white on the teal buttons.
    draw("left.png", 16, [fill(stroke([(10, 3), (5, 8), (10, 13)], 2.0))])
    draw("right.png", 16, [fill(stroke([(6, 3), (11, 8), (6, 13)], 2.0))])
    draw("leftleft.png", 16, [
        fill(stroke([(8, 3), (3, 8), (8, 13)], 2.0)),
        fill(stroke([(13, 3), (8, 8), (13, 13)], 2.0)),
    ])
    draw("rightright.png", 16, [
        fill(stroke([(3, 3), (8, 8), (3, 13)], 2.0)),
        fill(stroke([(8, 3), (13, 8), (8, 13)], 2.0)),
    ])

    # Drop-down arrow, 16 x 16, in the text colour of the edits.
    draw("triangle.png", 16, [fill(polygon([(3, 5.5), (13, 5.5), (8, 11)]), DARK)])

    # Kept in the bundle, used by no screen.
    draw("net.png", 20, [
        fill(ring(10, 10, 7, 8.5)),
        fill(stroke([(2, 10), (18, 10)], 1.5)),
        fill(stroke([(10, 2), (10, 18)], 1.5)),
        fill(ring(10, 10, 3.2, 4.5)),
    ])
    draw("tick.png", 20, [fill(stroke([(4, 10), (8, 14), (16, 5)], 2.5))])


if __name__ == "__main__":
    main()
