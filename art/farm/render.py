#!/usr/bin/env python3
"""Draws the farm art's generated pieces into a folder, the same bytes every run.

    render.py OUTDIR --style art/style/style.xml

Writes the drawings (SVG) and pictures (PNG) of the village and the pool
screen, and two reelc sources that place them: village.xml (the map
"birdseye" with its ground, pool and feature holders, the eleven features
"farm_f<n>" and their sites, the overlay "birdseyeN", the 48 walker paths
"w<place>_<k>", the sixteen walk cycles "aa".."pp", the farm pigs "ps28"..
"ps30" and the spark pictures) and pool.xml (the pool screen forms "farm",
"farmPH", "farmLOC", "farmLOCPH" and the dual-screen "farmDE", "farmFR",
"farmNE"). docs/farm-art.md says how it is laid out.

Headings: a path's "obj" is turned to the way it travels, in screen degrees
(y down): 0 walks to the right, 90 down the screen (towards the viewer),
-90 up, 180 to the left. The walk cycle "ii" (heading -23..23) faces right,
"ee" (85..95) faces down, "mm" up and "aa" left.
"""
import argparse
import math
import os
import re
import struct
import sys
import zlib

# ---------------------------------------------------------------- palette

PAL = {}


def read_palette(style):
    with open(style, encoding="utf-8") as f:
        for name, value in re.findall(r'<color name="(\w+)" value="(#[0-9A-Fa-f]{6})"', f.read()):
            PAL[name] = value


def c(name):
    return PAL[name]


DIRT, DIRT_EDGE, DIRT_LIGHT = "#C9A36A", "#A47E4A", "#DDBE8A"
MUD, MUD_DARK, MUD_WET = "#8B5E3C", "#6E4529", "#A7795A"
GRASS_LIGHT = "#63B23A"

# ---------------------------------------------------------------- writers

OUT = "."
WRITTEN = []


def f1(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def write(name, text):
    path = os.path.join(OUT, name)
    data = text.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def svg(name, x0, y0, w, h, body):
    """A drawing whose local (0, 0) is at SVG point (-x0, -y0): content is in local units."""
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">'
            '<g transform="translate(%s %s)">%s</g></svg>\n') % (f1(w), f1(h), f1(w), f1(h), f1(-x0), f1(-y0), body)
    write(name + ".svg", text)
    return (name, -x0, -y0)


def png(name, w, h, pixel):
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    path = os.path.join(OUT, name + ".png")
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- shapes


def ell(x, y, rx, ry, fill, extra=""):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" %s/>' % (f1(x), f1(y), f1(rx), f1(ry), fill, extra)


def rect(x, y, w, h, fill, rx=0, extra=""):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" %s/>' % (
        f1(x), f1(y), f1(w), f1(h), f1(rx), fill, extra)


def poly(pts, fill, extra=""):
    return '<polygon points="%s" fill="%s" %s/>' % (" ".join("%s,%s" % (f1(a), f1(b)) for a, b in pts), fill, extra)


def path(d, fill="none", extra=""):
    return '<path d="%s" fill="%s" %s/>' % (d, fill, extra)


def line(pts, stroke, width, extra="", cap="round"):
    d = "M" + " L".join("%s %s" % (f1(a), f1(b)) for a, b in pts)
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" '
            'stroke-linejoin="round" %s/>') % (d, stroke, f1(width), cap, extra)


def circle(x, y, r, fill, extra=""):
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" %s/>' % (f1(x), f1(y), f1(r), fill, extra)


OUT_W = 'stroke="%s" stroke-width="1.5" stroke-linejoin="round"'


def outl(col=None, w=1.5):
    return 'stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (col or "#5A3A1E", f1(w))


def tree(x, y, s=1.0, kind=0):
    """A round tree seen from above at three quarters: shadow, trunk, crown."""
    g = ell(x + 6 * s, y + 4 * s, 20 * s, 9 * s, "#000000", 'fill-opacity="0.18"')
    g += rect(x - 3 * s, y - 12 * s, 6 * s, 14 * s, c("woodDark"))
    greens = [("#3E8E3E", "#5DB04A"), ("#2F7A33", "#4C9A2A"), ("#4C9A2A", "#7CC452")][kind % 3]
    g += circle(x, y - 24 * s, 19 * s, greens[0], outl("#235A22", 1.2 * s))
    g += circle(x - 8 * s, y - 30 * s, 10 * s, greens[1])
    g += circle(x + 6 * s, y - 22 * s, 7 * s, greens[1], 'fill-opacity="0.7"')
    return g


def bush(x, y, s=1.0):
    return (ell(x + 3, y + 3, 14 * s, 6 * s, "#000000", 'fill-opacity="0.15"') +
            circle(x - 7 * s, y - 4 * s, 8 * s, "#3E8E3E") + circle(x + 6 * s, y - 5 * s, 9 * s, "#4C9A2A") +
            circle(x, y - 9 * s, 8 * s, "#63B23A"))


def flowers(x, y, n=5, seed=0):
    g = ""
    cols = [c("tentRed"), c("sun"), c("white"), "#E98AD8"]
    for i in range(n):
        a = (seed * 7 + i * 137) % 360
        r = 4 + (i * 5 + seed) % 9
        px, py = x + r * math.cos(math.radians(a)), y + 0.6 * r * math.sin(math.radians(a))
        g += circle(px, py, 2.2, cols[(i + seed) % 4])
    return g


def fence(x0, y0, x1, y1, post=14):
    """A wooden fence along a line: two rails and posts."""
    n = max(1, int(math.hypot(x1 - x0, y1 - y0) / post))
    g = line([(x0, y0 - 5), (x1, y1 - 5)], c("wood"), 2) + line([(x0, y0 - 10), (x1, y1 - 10)], c("wood"), 2)
    for i in range(n + 1):
        px, py = x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n
        g += rect(px - 1.6, py - 14, 3.2, 15, c("woodDark"))
    return g


def bunting(x0, y0, x1, y1, sag=8, size=6):
    """A string of triangular flags between two points."""
    n = max(2, int(math.hypot(x1 - x0, y1 - y0) / (size * 1.6)))
    cols = [c("tentRed"), c("sun"), c("white"), c("skyDeep")]
    pts = []
    for i in range(n + 1):
        t = i / n
        pts.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + sag * 4 * t * (1 - t)))
    g = line(pts, "#5A3A1E", 0.8)
    for i in range(n):
        (ax, ay), (bx, by) = pts[i], pts[i + 1]
        mx, my = (ax + bx) / 2, (ay + by) / 2
        g += poly([(ax + (bx - ax) * 0.15, ay + (by - ay) * 0.15), (ax + (bx - ax) * 0.85, ay + (by - ay) * 0.85),
                   (mx, my + size)], cols[i % 4])
    return g


def building(x, y, w, d, h, wall, roof, trim=None, roof_kind="gable"):
    """A building in three quarters from above: front wall (x..x+w, y-h..y), roof behind it of depth d."""
    g = ell(x + w / 2 + 8, y + 4, w * 0.6, 10, "#000000", 'fill-opacity="0.18"')
    g += rect(x, y - h, w, h, wall, 0, outl())
    top = y - h
    if roof_kind == "gable":
        g += poly([(x - 4, top), (x + w + 4, top), (x + w - 6, top - d), (x + 6, top - d)], roof, outl())
        g += line([(x + 6, top - d / 2), (x + w - 6, top - d / 2)], "#00000033", 2)
    elif roof_kind == "flat":
        g += rect(x - 2, top - d, w + 4, d, roof, 2, outl())
        g += rect(x + 6, top - d + 5, w - 12, d - 10, "#FFFFFF", 2, 'fill-opacity="0.18"')
    elif roof_kind == "pagoda":
        g += path("M%s %s Q%s %s %s %s L%s %s L%s %s Q%s %s %s %s Z" % (
            f1(x - 12), f1(top + 4), f1(x + 4), f1(top - 2), f1(x + 8), f1(top - d),
            f1(x + w - 8), f1(top - d), f1(x + w - 4), f1(top - 2), f1(x + w + 12), f1(top + 4),
            f1(x + w / 2), f1(top - 2)), roof, outl())
    if trim:
        g += rect(x, y - 6, w, 6, trim)
    return g


def door(x, y, w=14, h=20, col=None):
    return rect(x - w / 2, y - h, w, h, col or c("woodDark"), 2, outl("#3B2A1A", 1))


def window(x, y, w=12, h=10):
    return rect(x - w / 2, y - h, w, h, "#BFE6F7", 1.5, outl("#3B2A1A", 1)) + line([(x, y - h), (x, y)], "#3B2A1A", 0.8)


def awning(x, y, w, h, col1, col2, n=6):
    g = ""
    sw = w / n
    for i in range(n):
        g += poly([(x + i * sw, y), (x + (i + 1) * sw, y), (x + (i + 1) * sw + 2, y + h), (x + i * sw + 2, y + h)],
                  col1 if i % 2 == 0 else col2, outl("#5A3A1E", 0.8))
    for i in range(n):
        g += path("M%s %s Q%s %s %s %s Z" % (f1(x + i * sw + 2), f1(y + h), f1(x + i * sw + sw / 2 + 2),
                                            f1(y + h + 5), f1(x + (i + 1) * sw + 2), f1(y + h)),
                  col1 if i % 2 == 0 else col2)
    return g


def signboard(x, y, w, h, col=None):
    """A painted wooden sign on two posts (no words)."""
    return (rect(x - w / 2 + 4, y, 3, 12, c("woodDark")) + rect(x + w / 2 - 7, y, 3, 12, c("woodDark")) +
            rect(x - w / 2, y - h, w, h, col or c("straw"), 3, outl()))

# ---------------------------------------------------------------- geometry


def chaikin(pts, closed, n=3):
    for _ in range(n):
        out = []
        m = len(pts)
        rng = range(m) if closed else range(m - 1)
        if not closed:
            out.append(pts[0])
        for i in rng:
            a, b = pts[i], pts[(i + 1) % m]
            out.append((0.75 * a[0] + 0.25 * b[0], 0.75 * a[1] + 0.25 * b[1]))
            out.append((0.25 * a[0] + 0.75 * b[0], 0.25 * a[1] + 0.75 * b[1]))
        if not closed:
            out.append(pts[-1])
        pts = out
    return pts


def resample(pts, step):
    out = [pts[0]]
    carry = 0.0
    for i in range(len(pts) - 1):
        (ax, ay), (bx, by) = pts[i], pts[i + 1]
        seg = math.hypot(bx - ax, by - ay)
        t = step - carry
        while t <= seg:
            out.append((ax + (bx - ax) * t / seg, ay + (by - ay) * t / seg))
            t += step
        carry = seg - (t - step)
    return out


def oval(cx, cy, rx, ry, start_deg, n=24, clockwise=True):
    pts = []
    for i in range(n + 1):
        a = math.radians(start_deg + (360 * i / n) * (1 if clockwise else -1))
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


def headings(pts):
    """Per point travel heading in degrees (screen, y down), from its neighbours, wrapped to [-180, 180)."""
    out = []
    for i in range(len(pts)):
        a = pts[max(0, i - 1)]
        b = pts[min(len(pts) - 1, i + 1)]
        deg = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
        out.append((deg + 180) % 360 - 180)
    return out


# ---------------------------------------------------------------- pigs

def walk_pig(heading_deg, phase):
    """A small pig seen from above at three quarters, walking towards heading (screen degrees)."""
    a = math.radians(heading_deg)
    dx, dy = math.cos(a), math.sin(a) * 0.78
    px, py = -dy, dx  # across the body
    L = 12.0
    g = ell(2, 6, 15, 6, "#000000", 'fill-opacity="0.2"')
    # legs: four, swinging with the phase
    sw = math.sin(phase * 2 * math.pi) * 4
    legs = []
    for fb, side, sgn in ((0.55, 1, 1), (0.55, -1, -1), (-0.55, 1, -1), (-0.55, -1, 1)):
        lx = dx * (L * fb + sgn * sw) + px * side * 5.5
        ly = dy * (L * fb + sgn * sw) + py * side * 5.5 + 4
        legs.append(ell(lx, ly, 2.6, 3.2, "#9A8A8A", outl("#6A5A5A", 0.8)))
    bob = abs(math.sin(phase * 2 * math.pi)) * -1.2
    body = ('<ellipse cx="0" cy="%s" rx="%s" ry="8.5" fill="#FFFFFF" %s transform="rotate(%s 0 %s)"/>' %
            (f1(bob), f1(L + 2), outl("#8A7A7A", 1.2), f1(math.degrees(math.atan2(dy, dx))), f1(bob)))
    hx, hy = dx * (L + 3), dy * (L + 3) - 3 + bob
    tx, ty = -dx * (L + 3), -dy * (L + 3) + bob
    tail = line([(tx, ty), (tx - dx * 3 + px * 2, ty - dy * 3 + py * 2 - 2), (tx - dx * 4 - px * 1, ty - dy * 4 - 3)],
                "#B0A0A0", 1.3)
    facing_up = dy < -0.6
    head = circle(hx, hy, 7.2, "#F4F4F4", outl("#8A7A7A", 1.2))
    ears = ""
    for side in (1, -1):
        ex, ey = hx + px * side * 5 - dx * 2, hy + py * side * 5 - dy * 2 - 4
        ears += poly([(ex - 3, ey + 2), (ex + 3, ey + 2), (ex + side * 1.5 + dx * 2, ey - 4)], "#E0D6D6",
                     outl("#8A7A7A", 0.8))
    face = ""
    if not facing_up:
        sx, sy = hx + dx * 5, hy + dy * 5 + 1.5
        face += ell(sx, sy, 3.6, 2.6, "#D8CACA", outl("#8A7A7A", 0.8))
        face += circle(sx - 1.2, sy, 0.7, "#5A4A4A") + circle(sx + 1.2, sy, 0.7, "#5A4A4A")
        for side in (1, -1):
            face += circle(hx + px * side * 3 + dx * 1.5, hy + py * side * 3 + dy * 1.5 - 2, 1.1, "#2A2020")
    back_legs = legs[2:] if dy >= 0 else legs[:2]
    front_legs = legs[:2] if dy >= 0 else legs[2:]
    if facing_up:
        return g + "".join(front_legs) + "".join(back_legs) + head + ears + body + tail
    return g + "".join(back_legs) + tail + body + "".join(front_legs) + ears + head + face


def stand_pig(s=1.0, look=0):
    """A small standing pig for the village's places, facing the viewer a little to one side."""
    flip = -1 if look % 2 else 1
    g = ell(0, 2, 14 * s, 5 * s, "#000000", 'fill-opacity="0.2"')
    for lx in (-7, -2, 3, 8):
        g += rect(lx * s - 1.8 * s, -5 * s, 3.6 * s, 6 * s, "#A89A9A", 1)
    g += ell(0, -10 * s, 13 * s, 8 * s, "#FFFFFF", outl("#8A7A7A", 1.2))
    hx = 9 * s * flip
    g += circle(hx, -15 * s, 7 * s, "#F4F4F4", outl("#8A7A7A", 1.2))
    g += poly([(hx - 6 * s, -19 * s), (hx - 2 * s, -21 * s), (hx - 5 * s, -26 * s)], "#E0D6D6", outl("#8A7A7A", 0.8))
    g += poly([(hx + 6 * s, -19 * s), (hx + 2 * s, -21 * s), (hx + 5 * s, -26 * s)], "#E0D6D6", outl("#8A7A7A", 0.8))
    g += ell(hx + 2.5 * s * flip, -12.5 * s, 3.4 * s, 2.5 * s, "#D8CACA", outl("#8A7A7A", 0.8))
    g += circle(hx - 1.5 * s, -17 * s, 1 * s, "#2A2020") + circle(hx + 2.5 * s, -17 * s, 1 * s, "#2A2020")
    g += line([(-12 * s * flip, -12 * s), (-15 * s * flip, -15 * s), (-13 * s * flip, -17 * s)], "#B0A0A0", 1.2)
    return g


def lounge_pig():
    """The pool screen's pig: lounging in the wallow, three quarters from the front. Origin: its middle at the mud line."""
    g = ell(0, -2, 34, 9, "#000000", 'fill-opacity="0.18"')
    g += ell(0, -18, 30, 19, "#FFFFFF", outl("#8A7A7A", 1.6))      # body
    g += ell(-4, -26, 18, 7, "#FFFFFF", 'fill-opacity="0.6"')       # sun on the back
    g += ell(17, -30, 16, 15, "#F6F6F6", outl("#8A7A7A", 1.6))      # head
    g += path("M7 -41 Q4 -55 13 -50 Q15 -45 14 -41 Z", "#E6DCDC", outl("#8A7A7A", 1.2))
    g += path("M22 -43 Q28 -56 32 -47 Q31 -42 28 -40 Z", "#E6DCDC", outl("#8A7A7A", 1.2))
    g += ell(24, -24, 7.5, 5.5, "#DCCECE", outl("#8A7A7A", 1.2))     # snout
    g += ell(21.5, -24, 1.4, 2, "#6A5555") + ell(26.5, -24, 1.4, 2, "#6A5555")
    g += ell(12, -33, 2.2, 2.8, "#2A2020") + ell(24, -34, 2.2, 2.8, "#2A2020")
    g += circle(12.7, -34, 0.8, "#FFFFFF") + circle(24.7, -35, 0.8, "#FFFFFF")
    g += path("M18 -19 Q23 -16 28 -19", "none", 'stroke="#8A6A6A" stroke-width="1.2" stroke-linecap="round"')
    g += line([(-29, -20), (-34, -24), (-31, -28), (-35, -30)], "#B0A0A0", 1.6)
    return g


def lounge_spots(k):
    """Spot set k (1..3) of the pool pig, dark patches (tinted by the code, multiplied)."""
    shapes = {
        1: ell(-12, -20, 9, 7, "#141414") + ell(6, -10, 6, 4, "#141414") + ell(22, -38, 5, 4, "#141414"),
        2: ell(-18, -14, 7, 8, "#141414") + ell(-2, -28, 8, 5, "#141414") + ell(10, -12, 5, 5, "#141414") +
        ell(13, -37, 3.5, 3, "#141414"),
        3: path("M-26 -22 Q-20 -36 -6 -34 Q-2 -22 -14 -14 Q-24 -12 -26 -22 Z", "#141414") +
        ell(8, -8, 7, 4, "#141414") + ell(20, -36, 6, 5, "#141414"),
    }
    return shapes[k]


def mud_front():
    """The mud the lounging pig sits in, drawn over its belly."""
    return path("M-36 -6 Q-24 -12 -10 -8 Q0 -13 12 -8 Q26 -12 38 -5 Q40 2 30 4 L-30 4 Q-40 2 -36 -6 Z", MUD,
                outl(MUD_DARK, 1.2)) + ell(-14, -3, 6, 1.6, MUD_WET) + ell(18, -2, 5, 1.4, MUD_WET)


# ---------------------------------------------------------------- village layout
# Map coordinates in 760 units. The holders lie where centring them keeps the
# map inside the drag limits in every edition.

FEATURES = {  # n: (x, y)
    1: (160, -300), 2: (370, -300), 3: (580, -300), 4: (790, -300), 5: (975, -300),
    6: (975, 80), 7: (975, 450), 8: (790, 450), 9: (580, 450), 10: (370, 450), 11: (165, 80),
}
POOL = (578, 80)
# x, y, w, h: every position the drag limits allow, in each edition. The grass
# reaches over every other ground drawing's box (the top tree band's crowns,
# the north road ends), so the ground's bounds are painted to their edge: the
# flattened village's picture is as large as those bounds and dragged to them.
GROUND = (-380, -810, 2140, 2020)
ROADS_Y = (-110, 262, 610)
ROADS_X = (268, 888)
NAMES = ["Rec Center", "Coffee Shop", "Sushi House", "Bowling Alley", "Movie Theatre", "Golf Course",
         "Night Club", "Tattoo Parlor", "Truffle Shop", "Karaoke Bar", "Football Stadium"]


def walkway(n):
    """A place's own walkway in its holder's coordinates: a loop in its yard, a spur to the road, a turning patch."""
    if n == 0:
        return dict(loop=(0, 6, 182, 108), spur=[(0, 114), (0, 150)])
    x, y = FEATURES[n]
    # Every yard's spur runs down to the road below its row.
    road_y = min(r for r in ROADS_Y if r > y)
    loop = (0, 62, 78, 26)
    if n in (6, 11):
        loop = (0, 96, 96, 26)
    spur = [(0, loop[1] + loop[3]), (0, road_y - y - 2)]
    return dict(loop=loop, spur=spur)


def walk_paths(n):
    """The four walks of place n: loop one way, loop the other, spur and back, loop then spur."""
    w = walkway(n)
    cx, cy, rx, ry = w["loop"]
    (sx0, sy0), (sx1, sy1) = w["spur"]
    start = math.degrees(math.atan2((sy0 - cy) / ry, (sx0 - cx) / rx))
    cw = oval(cx, cy, rx, ry, start, 28, True)
    ccw = oval(cx, cy, rx, ry, start, 28, False)
    toward = 1 if sy1 > sy0 else -1
    # Out along the spur, round the turning patch in a teardrop, and back.
    spur = [(sx0, sy0), (sx0 - 4, (sy0 + sy1) / 2), (sx0 - 6, sy1 - toward * 8), (sx0, sy1 + toward * 2),
            (sx0 + 6, sy1 - toward * 8), (sx0 + 4, (sy0 + sy1) / 2), (sx0, sy0)]
    spur = chaikin(spur, False, 4)
    out = 1 if (sy1 - sy0) > 0 else -1
    loop_then_spur = chaikin(cw + [(sx0, sy0 + out * 6), (sx0 - 4, (sy0 + sy1) / 2), (sx0 - 6, sy1 - toward * 8),
                                       (sx0, sy1 + toward * 2), (sx0 + 6, sy1 - toward * 8),
                                       (sx0 + 4, (sy0 + sy1) / 2), (sx0, sy0)], False, 3)
    return [chaikin(cw, False, 2), chaikin(ccw, False, 2), spur, loop_then_spur]


def walkway_svg(n, name):
    w = walkway(n)
    cx, cy, rx, ry = w["loop"]
    (sx0, sy0), (sx1, sy1) = w["spur"]
    toward = 1 if sy1 > sy0 else -1
    x0, y0 = -rx - 20, min(cy - ry, sy1 - 30) - 20
    x1, y1 = rx + 20, max(cy + ry, sy1 + 30) + 20
    g = ""
    for col, wid in ((DIRT_EDGE, 20), (DIRT, 16)):
        g += ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="%s"/>' %
              (f1(cx), f1(cy), f1(rx), f1(ry), col, wid))
        g += line([(sx0, sy0), (sx1, sy1 - toward * 9)], col, wid)
        g += circle(sx1, sy1 - toward * 9, 13 + (wid - 16) / 2, col)
    g += ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="2" '
          'stroke-dasharray="3 9" stroke-opacity="0.6"/>') % (f1(cx), f1(cy), f1(rx), f1(ry), DIRT_LIGHT)
    return svg(name, x0, y0, x1 - x0, y1 - y0, g)


ROADS_SPAN_X = (-110, 1270)  # the across roads run solid over the village from x to x
ROADS_SPAN_Y = (-550, 730)  # and the down roads from y to y
ROAD_STROKES = ((DIRT_EDGE, 34), (DIRT, 28))  # the edge, then the dirt over it
ROAD_DASH = 18  # the across roads' centre line: a 4 unit dash, then a 14 unit gap
ROAD_FADE = {True: 260, False: 230}  # past the village the roads fade into the grass over this much, across/down


def road_drawing(across, body):
    """The across (or the down) roads in one drawing, each road one stroke from end to end: solid over the village
    and fading into the grass past it by a mask along the roads. The faded ends are no separate pieces, so nothing
    is drawn across the place where the fade begins: the colour carries on unchanged and then thins away."""
    lo, hi = ROADS_SPAN_X if across else ROADS_SPAN_Y
    fade = ROAD_FADE[across]
    roads = ROADS_Y if across else ROADS_X
    u0, u1 = lo - fade, hi + fade  # along the roads
    v0, v1 = roads[0] - 30, roads[-1] + 30  # across them

    def pt(u, v):
        return (u, v) if across else (v, u)
    (x0, y0), (x1, y1) = pt(u0, v0), pt(u1, v1)
    (gx0, gy0), (gx1, gy1) = pt(u0, 0), pt(u1, 0)
    solid0, solid1 = fade / (u1 - u0), (hi - u0) / (u1 - u0)
    mask = ('<defs><linearGradient id="f" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">'
            '<stop offset="0" stop-opacity="0" stop-color="#FFFFFF"/>'
            '<stop offset="%s" stop-opacity="1" stop-color="#FFFFFF"/>'
            '<stop offset="%s" stop-opacity="1" stop-color="#FFFFFF"/>'
            '<stop offset="1" stop-opacity="0" stop-color="#FFFFFF"/></linearGradient>'
            '<mask id="m"><rect x="%s" y="%s" width="%s" height="%s" fill="url(#f)"/></mask></defs>') % (
        f1(gx0), f1(gy0), f1(gx1), f1(gy1), "%.6f" % solid0, "%.6f" % solid1, f1(x0), f1(y0), f1(x1 - x0),
        f1(y1 - y0))
    g = ""
    for col, wid in ROAD_STROKES:
        for v in roads:
            g += line([pt(u0, v), pt(u1, v)], col, wid, cap="butt")
        g += body(col, wid)
    return mask, g, (x0, y0, x1 - x0, y1 - y0)


def ground_svgs():
    """The map's ground: a grass field (plain, large), the roads and the scenery in pieces of moderate size."""
    gx, gy, gw, gh = GROUND
    grass = rect(gx, gy, gw, gh, c("grass"))
    # soft mown stripes
    for i in range(0, int(gw), 160):
        grass += rect(gx + i, gy, 80, gh, GRASS_LIGHT, 0, 'fill-opacity="0.22"')
    pieces = [svg("fgGrass", gx, gy, gw, gh, grass)]
    # the roads: the down roads, then the across roads over them, each set
    # one drawing of a size that is rasterised whole in every edition
    mask, g, (x0, y0, w, h) = road_drawing(False, lambda col, wid: "")
    pieces.append(svg("fgRoadsDown", x0, y0, w, h, mask + '<g mask="url(#m)">' + g + '</g>'))

    def lanes(col, wid):  # the two lanes to the pool, between the across roads
        return (line([(POOL[0], ROADS_Y[0]), (POOL[0], POOL[1] - 100)], col, wid - 6) +
                line([(POOL[0], POOL[1] + 150), (POOL[0], ROADS_Y[1])], col, wid - 6))
    mask, g, (x0, y0, w, h) = road_drawing(True, lanes)
    # dirt over the crossings, where the across roads' edges ran over the down roads
    dirt = ROAD_STROKES[-1]
    for x in ROADS_X:
        for y in ROADS_Y:
            g += line([(x, y - 18), (x, y + 18)], dirt[0], dirt[1], cap="butt")
    # the dashed centre lines, their dashes in step with the village's west end
    d0 = ROADS_SPAN_X[0] - ROAD_DASH * math.ceil(ROAD_FADE[True] / ROAD_DASH)
    for y in ROADS_Y:
        g += line([(d0, y), (x0 + w, y)], DIRT_LIGHT, 2, 'stroke-dasharray="4 %d" stroke-opacity="0.7"' % (
            ROAD_DASH - 4))
    g = mask + '<g mask="url(#m)">' + g + '</g>'
    # the farmhouse corner (bottom left) and a windmill
    hx, hy = 150, 470
    g += building(hx - 70, hy, 90, 40, 46, c("tentRed"), "#7A4A2A", c("white"))
    g += door(hx - 25, hy, 18, 26, c("white")) + window(hx - 55, hy - 22) + window(hx + 5, hy - 22)
    g += rect(hx + 36, hy - 70, 22, 70, "#D8D0C0", 3, outl()) + circle(hx + 47, hy - 70, 11, "#B8B0A0", outl())
    g += fence(hx - 100, hy + 30, hx + 110, hy + 30)
    pieces.append(svg("fgRoadsAcross", x0, y0, w, h, g))
    # trees and bushes round the village, in four bands (moderate rasters each)
    scen = []
    bands = [(-380, -760, 2140, 300), (-380, 860, 2140, 340), (-380, -460, 330, 1320), (1320, -460, 440, 1320)]
    # (each band's drawing reaches 50 above its first row, for the crowns)
    for bi, (bx, by, bw, bh) in enumerate(bands):
        g = ""
        k = 0
        for yy in range(int(by) + 40, int(by + bh), 78):
            for xx in range(int(bx) + 30, int(bx + bw), 86):
                jx = ((xx * 37 + yy * 11) % 41) - 20
                jy = ((xx * 13 + yy * 29) % 31) - 15
                if (xx + yy + bi) % 5 == 0:
                    g += bush(xx + jx, yy + jy, 1.1)
                else:
                    g += tree(xx + jx, yy + jy, 1.0 + ((xx + yy) % 3) * 0.15, k)
                k += 1
        scen.append(svg("fgTrees%d" % bi, bx, by - 50, bw, bh + 60, g))
    # inner scenery: trees by the pool, flowers, bunting over the roads' crossings
    g = ""
    for (tx, ty) in [(360, 20), (400, 150), (790, 20), (760, 160), (60, -200), (1100, -180), (470, -180),
                     (700, -190), (60, 330), (1100, 330), (470, 330), (680, 340)]:
        g += tree(tx, ty, 0.9, tx % 3)
    for i, (fx, fy) in enumerate([(300, -20), (850, 190), (420, 220), (730, -50), (1150, 0), (20, 150)]):
        g += flowers(fx, fy, 7, i)
    for x in ROADS_X:
        for y in ROADS_Y:
            g += rect(x - 24, y - 44, 3, 44, c("woodDark")) + rect(x + 21, y - 44, 3, 44, c("woodDark"))
            g += bunting(x - 22, y - 42, x + 22, y - 42, 6, 5)
    scen.append(svg("fgScenery", -20, -260, 1240, 660, g))
    return pieces + scen


# ---------------------------------------------------------------- features
# Each is drawn round its holder's origin: the landmark behind, the yard with
# its walkway in front, standing-pig places on the yard.


def feat_rec():  # a gym with a big dumbbell on the roof and a basketball court
    g = rect(-95, 22, 70, 44, "#D86A3A", 3, outl()) + line([(-60, 22), (-60, 66)], "#FFFFFF", 1.5)
    g += circle(-60, 44, 9, "none", 'stroke="#FFFFFF" stroke-width="1.5"')
    g += rect(-93, 36, 3, 16, "#FFFFFF") + circle(-86, 44, 3.5, "none", 'stroke="#E8453C" stroke-width="1.5"')
    g += building(-50, 10, 110, 40, 52, "#5BB8E8", "#2E6F9E", c("white"), "flat")
    g += door(5, 10, 22, 28, "#2E6F9E") + window(-30, -18, 16, 12) + window(40, -18, 16, 12)
    # dumbbell
    g += rect(-22, -84, 54, 7, "#555555", 3, outl("#222222", 1.2))
    for x in (-30, -24, 30, 36):
        g += rect(x - 4, -94, 8, 28, "#333333", 3, outl("#111111", 1))
    g += circle(75, 34, 10, "#E8732C", outl("#7A3A10", 1.2)) + line([(66, 34), (84, 34)], "#7A3A10", 1)
    return g


def feat_coffee():  # a café with a striped awning and a giant steaming cup
    g = building(-62, 12, 124, 34, 56, c("cream"), "#8A5A2B", None, "gable")
    g += awning(-62, -28, 124, 14, c("tentRed"), c("white"), 8)
    g += door(0, 12, 18, 26, "#8A5A2B") + window(-38, -4, 18, 14) + window(38, -4, 18, 14)
    # cup on the roof
    g += path("M-22 -100 L22 -100 L16 -66 L-16 -66 Z", c("white"), outl())
    g += path("M20 -94 Q36 -92 32 -80 Q28 -72 18 -74", "none", 'stroke="#5A3A1E" stroke-width="4"')
    g += ell(0, -100, 22, 5, "#6B3E1E", outl())
    for x in (-10, 2, 13):
        g += path("M%d -108 Q%d -118 %d -126 Q%d -134 %d -142" % (x, x - 6, x, x + 6, x), "none",
                  'stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" stroke-opacity="0.85"')
    g += rect(-84, 24, 20, 4, c("woodDark")) + circle(-74, 20, 9, c("tentRed"), 'fill-opacity="0.9"')
    g += rect(66, 24, 20, 4, c("woodDark")) + circle(76, 20, 9, c("sun"), 'fill-opacity="0.9"')
    return g


def feat_sushi():  # a house with a curved red roof, lanterns and a sushi-roll sign
    g = building(-60, 12, 120, 40, 48, "#F4E7C8", "#C0392B", None, "pagoda")
    g += rect(-60, -36, 120, 6, "#3B2A1A")
    g += door(0, 12, 22, 28, "#3B2A1A") + rect(-11, -16, 22, 6, "#FFFFFF", 1)
    g += window(-36, -8, 16, 14) + window(36, -8, 16, 14)
    for x in (-46, 46):
        g += line([(x, -36), (x, -30)], "#3B2A1A", 1) + ell(x, -22, 6, 8, c("tentRed"), outl("#5A1A10", 1))
    g += circle(0, -84, 20, "#1F2A1F", outl("#000000", 1.2)) + circle(0, -84, 14, c("white"))
    g += circle(0, -84, 7, "#F28C6A") + circle(-2, -86, 2.5, "#5DB04A")
    g += line([(-30, -104), (-18, -66)], c("wood"), 3) + line([(-22, -106), (-12, -66)], c("wood"), 3)
    return g


def feat_bowling():  # a long lane hall with a giant bowling pin and ball
    g = building(-80, 12, 160, 36, 44, "#7E57C2", "#4A2F86", c("sun"), "flat")
    g += door(0, 12, 24, 26, "#2E1A5A") + window(-50, -12, 20, 12) + window(50, -12, 20, 12)
    g += path("M-8 -60 Q-16 -74 -8 -86 Q-12 -100 0 -104 Q12 -100 8 -86 Q16 -74 8 -60 Z", c("white"), outl())
    g += rect(-7, -90, 14, 3, c("tentRed")) + rect(-7, -85, 14, 3, c("tentRed"))
    g += circle(34, -68, 13, "#222244", outl("#000000", 1.2))
    for dx, dy in ((-4, -4), (2, -6), (-1, 0)):
        g += circle(34 + dx, -68 + dy, 1.6, "#8888AA")
    g += path("M-52 -56 L-40 -56 L-36 -40 L-56 -40 Z", c("white"), outl()) + rect(-52, -52, 12, 2, c("tentRed"))
    return g


def feat_movie():  # a theatre with a light-studded marquee and film reel
    g = building(-70, 12, 140, 40, 58, "#B03A48", "#6E1E2A", None, "flat")
    g += rect(-56, -30, 112, 22, "#2A1A1A", 3, outl())
    for i in range(15):
        g += circle(-52 + i * 7.4, -30, 2, c("sun")) + circle(-52 + i * 7.4, -8, 2, c("sun"))
    g += rect(-44, -25, 88, 12, c("cream"), 2)
    for i in range(5):
        g += rect(-38 + i * 17, -22, 9, 6, "#3B2A1A", 1)
    g += door(-14, 12, 18, 22, c("tentRed")) + door(14, 12, 18, 22, c("tentRed"))
    g += circle(0, -90, 20, "#444444", outl("#111111", 1.2)) + circle(0, -90, 5, "#888888")
    for a in range(0, 360, 60):
        g += circle(12 * math.cos(math.radians(a)), -90 + 12 * math.sin(math.radians(a)), 4.5, "#222222")
    g += path("M18 -80 Q44 -76 56 -60 L46 -56 Q38 -70 16 -74 Z", "#333333")
    return g


def feat_golf():  # a green with a flag, a bunker, a pond and a little clubhouse
    g = path("M-110 -60 Q-60 -110 40 -100 Q120 -90 118 -20 Q120 40 60 56 Q-40 70 -100 40 Q-130 0 -110 -60 Z",
             "#6CC04A", outl("#3E8E3E", 2))
    g += ell(20, -40, 38, 20, "#8EDB64")
    g += circle(28, -42, 3, "#222222") + line([(28, -42), (28, -84)], "#FFFFFF", 2)
    g += poly([(28, -84), (52, -77), (28, -70)], c("tentRed"), outl("#8A1A10", 1))
    g += path("M-80 -10 Q-60 -30 -40 -14 Q-44 4 -66 4 Q-86 2 -80 -10 Z", "#F2DFA0", outl("#C9A36A", 1.2))
    g += path("M60 10 Q86 -6 100 12 Q96 30 74 30 Q56 28 60 10 Z", "#5BB8E8", outl("#2E6F9E", 1.2))
    g += building(-96, -56, 50, 22, 26, c("white"), "#3E8E3E", None, "gable") + door(-71, -56, 10, 14)
    g += circle(-20, -70, 2.5, c("white")) + circle(60, -60, 2.5, c("white"))
    return g


def feat_night():  # a purple club with a disco ball, a neon star and spotlights
    g = path("M-40 -40 L-70 -130 L-54 -132 Z", c("sun"), 'fill-opacity="0.35"')
    g += path("M40 -40 L72 -128 L56 -132 Z", "#8FD3F4", 'fill-opacity="0.35"')
    g += building(-66, 12, 132, 34, 56, "#3A1F5C", "#1E0E33", "#E040A0", "flat")
    g += door(0, 12, 22, 28, "#E040A0")
    star = [(0, -40), (5, -30), (16, -29), (8, -22), (11, -11), (0, -17), (-11, -11), (-8, -22), (-16, -29), (-5, -30)]
    g += poly([(x - 38, y + 8) for x, y in star], "none", 'stroke="#FF4FD8" stroke-width="2.5"')
    g += poly([(x + 38, y + 8) for x, y in star], "none", 'stroke="#4FE8FF" stroke-width="2.5"')
    g += line([(0, -78), (0, -64)], "#CCCCCC", 1.5) + circle(0, -90, 16, "#C8C8D8", outl("#555566", 1.2))
    for i in range(-2, 3):
        g += line([(i * 6, -105), (i * 6, -75)], "#9090A8", 0.8)
        g += line([(-15, -90 + i * 6), (15, -90 + i * 6)], "#9090A8", 0.8)
    g += circle(-5, -96, 3, c("white"))
    return g


def feat_tattoo():  # a little parlour with a heart-and-banner sign and an anchor
    g = building(-52, 12, 104, 32, 50, "#2F4F4F", "#1A2E2E", None, "gable")
    g += door(-18, 12, 18, 26, "#8A5A2B") + window(24, -10, 26, 18)
    g += rect(-10, -44, 3, 30, "#3B2A1A")
    g += path("M0 -58 C-30 -86 -52 -60 0 -30 C52 -60 30 -86 0 -58 Z", c("tentRed"), outl("#5A1A10", 1.5))
    g += path("M-40 -56 L40 -56 L34 -44 L40 -32 L-40 -32 L-34 -44 Z", c("cream"), outl("#5A3A1E", 1.2))
    g += line([(-28, -44), (28, -44)], "#5A3A1E", 1.5, 'stroke-dasharray="6 4"')
    g += circle(-70, -4, 4, "none", 'stroke="#3B5A7A" stroke-width="2.5"')
    g += line([(-70, 0), (-70, 22)], "#3B5A7A", 3) + path("M-80 14 Q-70 28 -60 14", "none",
                                                          'stroke="#3B5A7A" stroke-width="3"')
    return g


def feat_truffle():  # a chocolatier with a candy-striped awning and a big truffle on the roof
    g = building(-60, 12, 120, 34, 52, "#6B3E1E", "#3F2210", None, "gable")
    g += awning(-60, -26, 120, 14, "#F7B5C0", c("white"), 8)
    g += door(0, 12, 18, 26, "#3F2210") + window(-36, -2, 18, 12) + window(36, -2, 18, 12)
    g += path("M-26 -78 Q-28 -104 0 -108 Q28 -104 26 -78 Q20 -70 0 -70 Q-20 -70 -26 -78 Z", "#5A3418", outl("#2A1408", 1.5))
    g += path("M-18 -98 Q-8 -92 0 -100 Q8 -92 18 -98", "none", 'stroke="#F2C46D" stroke-width="3"')
    g += path("M-26 -78 Q-14 -64 0 -70 Q14 -64 26 -78 L30 -66 L-30 -66 Z", "#C98B3C")
    return g


def feat_karaoke():  # a bar with a giant microphone and music notes
    g = building(-58, 12, 116, 34, 50, "#1E6F8A", "#0F3E4E", c("sun"), "flat")
    g += door(-16, 12, 18, 26, "#0F3E4E") + window(26, -10, 24, 16)
    g += rect(-4, -72, 8, 30, "#444444", 3, outl("#111111", 1)) + ell(0, -86, 12, 16, "#9A9AA8", outl("#333333", 1.5))
    for i in range(-2, 3):
        g += line([(i * 4, -100), (i * 4, -72)], "#666677", 0.8)
    for x, y, col in ((-36, -84, c("sun")), (34, -96, "#FF4FD8"), (46, -70, c("white"))):
        g += ell(x, y, 5, 4, col) + line([(x + 4, y), (x + 4, y - 16)], col, 2)
        g += path("M%s %s Q%s %s %s %s" % (f1(x + 4), f1(y - 16), f1(x + 12), f1(y - 12), f1(x + 10), f1(y - 6)),
                  "none", 'stroke="%s" stroke-width="2"' % col)
    return g


def feat_stadium():  # an oval stadium: stands, the pitch with its lines, floodlights and pennants
    g = ell(0, -30, 118, 74, "#9A9A9A", outl("#555555", 2))
    g += ell(0, -30, 104, 62, "#C8C8C8")
    for i in range(10):
        g += ('<ellipse cx="0" cy="-30" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="3"/>' %
              (f1(104 - i * 2.5), f1(62 - i * 1.6), c("tentRed") if i % 2 else c("white")))
    g += ell(0, -30, 78, 42, "#4C9A2A", outl("#FFFFFF", 2))
    g += line([(0, -72), (0, 12)], "#FFFFFF", 1.5) + circle(0, -30, 10, "none", 'stroke="#FFFFFF" stroke-width="1.5"')
    for x in (-58, 58):
        g += rect(x - 6, -38, 12, 16, "none", 0, 'stroke="#FFFFFF" stroke-width="1.5"')
    g += ell(20, -40, 4, 2.6, "#8A5A2B") + line([(18, -40), (22, -40)], "#FFFFFF", 0.8)
    for x, y in ((-104, -92), (104, -92), (-104, 30), (104, 30)):
        g += line([(x, y + 24), (x, y)], "#555555", 3) + rect(x - 9, y - 8, 18, 8, "#FFF6B0", 2, outl("#555555", 1))
    for x in (-60, -20, 20, 60):
        g += line([(x, -96), (x, -116)], "#555555", 1.5) + poly([(x, -116), (x + 14, -112), (x, -108)],
                                                                  c("sun") if x % 40 else c("tentRed"))
    return g


FEATURE_ART = [feat_rec, feat_coffee, feat_sushi, feat_bowling, feat_movie, feat_golf, feat_night, feat_tattoo,
               feat_truffle, feat_karaoke, feat_stadium]


def pig_places(n):
    """Standing-pig places of feature n on its yard (the walkway loop's inside and edge)."""
    cx, cy, rx, ry = walkway(n)["loop"]
    count = [7, 5, 6, 4, 5, 18, 6, 3, 4, 5, 7][n - 1]
    pts = []
    if n == 6:  # the golf course: pigs all over the green
        for i in range(count):
            a = i * 137.5
            r = 0.35 + 0.6 * ((i * 7) % 10) / 10
            pts.append((-10 + 95 * r * math.cos(math.radians(a)), -20 + 52 * r * math.sin(math.radians(a))))
        return pts
    if n == 11:  # the stadium: pigs on the pitch
        for i in range(count):
            a = i * 360 / count + 20
            pts.append((52 * math.cos(math.radians(a)), -30 + 26 * math.sin(math.radians(a))))
        return pts
    for i in range(count):
        t = (i + 0.5) / count
        pts.append((cx - rx * 0.7 + 2 * rx * 0.7 * t, cy + (8 if i % 2 else -6)))
    return pts


def yard_svg(n):
    cx, cy, rx, ry = walkway(n)["loop"]
    g = ell(cx, cy, rx + 14, ry + 12, "#8FCB5A", 'fill-opacity="0.55"')
    g += fence(cx - rx - 12, cy - ry - 4, cx - rx - 12, cy + ry + 8, 10)
    g += fence(cx + rx + 12, cy - ry - 4, cx + rx + 12, cy + ry + 8, 10)
    g += flowers(cx - rx - 4, cy + ry + 6, 6, n) + flowers(cx + rx + 4, cy + ry + 6, 6, n + 3)
    return svg("fYard%d" % n, cx - rx - 30, cy - ry - 30, 2 * rx + 60, 2 * ry + 60, g)


def site_svg():
    """The fenced building site: packed earth, stacked planks, scaffolding and a little crane."""
    g = ell(0, 30, 104, 50, "#000000", 'fill-opacity="0.12"')
    g += path("M-96 -40 L96 -40 L104 50 L-104 50 Z", "#B48A58", outl("#8A5A2B", 2))
    for i in range(6):
        g += ell(-70 + i * 28, 10 + (i % 2) * 14, 10, 4, "#9C7444", 'fill-opacity="0.6"')
    g += line([(-56, -40), (-56, -112)], "#E8A93C", 4) + line([(-56, -108), (40, -108)], "#E8A93C", 4)
    g += line([(-56, -92), (-40, -108)], "#E8A93C", 2) + line([(30, -108), (30, -72)], "#555555", 1)
    g += rect(22, -72, 16, 10, "#777777", 1)
    g += rect(-10, -40, 60, 6, c("wood"), 1, outl()) + rect(-6, -46, 56, 6, c("wood"), 1, outl())
    for x in range(-90, 100, 30):
        g += poly([(x, 48), (x + 12, 48), (x + 8, 38), (x + 4, 38)], "#FF8A1E", outl("#8A3A00", 0.8))
    g += fence(-104, 50, 104, 50, 12) + fence(-96, -40, -104, 50, 12) + fence(96, -40, 104, 50, 12)
    g += fence(-96, -40, 96, -40, 12)
    return svg("fSite", -130, -130, 260, 200, g)


def site_board_svg():
    # the cream panel reaches below the two lines of needs_txt (y -18..14), so no word stands on its frame
    g = rect(-4, 0, 6, 30, c("woodDark")) + rect(-86, -72, 172, 92, c("straw"), 6, outl(c("woodDark"), 3))
    g += rect(-78, -64, 156, 76, c("cream"), 4, outl(c("wood"), 1.2))
    g += poly([(-86, -72), (-60, -72), (-86, -50)], "#FFD23F") + poly([(86, -72), (60, -72), (86, -50)], "#FFD23F")
    return svg("fSiteBoard", -92, -80, 184, 110, g)


def emitter_svg():
    """The spark fountain's basin: a low stone bowl right of and below its origin; the sparks rise from its rim."""
    g = ell(35, 11, 35, 6, "#000000", 'fill-opacity="0.15"')
    g += path("M2 3 Q35 -1 68 3 L62 11 Q35 15 8 11 Z", "#BFB6A8", outl("#6E655A", 1.2))
    g += ell(35, 3.2, 31, 3, "#7FB8D8") + ell(28, 2.8, 9, 1.2, "#FFFFFF", 'fill-opacity="0.6"')
    return svg("fEmitter", 0, 0, 70, 18, g)


def spark_pngs():
    """The reveal's sparks: big enough that a shrinking spark still reads over lawn and roofs. A white-hot core,
    a gold body with four rays and an orange rim, so it shows on light and dark ground alike."""
    S, SW, SH = 112, 40, 120  # the spark's side; the streak's width and height
    half = (S - 1) / 2

    def spark(x, y):
        dx, dy = (x - half) / half, (y - half) / half
        r = math.hypot(dx, dy)
        if r >= 1:
            return (0, 0, 0, 0)
        ray = max(0.0, 1 - min(abs(dx), abs(dy)) * 11) * (1 - r) ** 0.6
        diag = max(0.0, 1 - abs(abs(dx) - abs(dy)) * 7) * max(0.0, 0.55 - r) * 1.6
        body = max(0.0, 1 - r / 0.55)
        halo = (1 - r) ** 2 * 0.55
        a = min(1.0, body * 1.6 + ray + diag + halo)
        white = max(0.0, 1 - r / 0.22)
        gold = min(1.0, body * 1.4 + ray * 0.8)
        # white at the heart, #FFD23F in the body, #FF8A2A at the rim
        red = 255
        green = int(138 + (210 - 138) * gold + (255 - 210) * white)
        blue = int(42 + (63 - 42) * gold + (255 - 63) * white)
        return (red, min(255, green), min(255, blue), int(255 * a))

    def streak(x, y):
        dx, dy = (x - (SW - 1) / 2) / ((SW - 1) / 2), (y - (SH - 1) / 2) / ((SH - 1) / 2)
        # a comet: a round bright head at the top, a tail tapering downwards
        head = max(0.0, 1 - math.hypot(dx, (dy + 0.62) * 2.8))
        width = max(0.05, 0.85 * (1 - (dy + 0.62) / 1.62))
        tail = max(0.0, 1 - abs(dx) / width) * max(0.0, 1 - max(0.0, dy + 0.62) / 1.62) if dy > -0.8 else 0.0
        a = min(1.0, head * 2.2 + tail * 1.3)
        white = max(0.0, 1 - math.hypot(dx, (dy + 0.62) * 2.8) / 0.45)
        red = 255
        green = int(150 + 60 * min(1.0, head * 2 + tail) + 45 * white)
        blue = int(40 + 23 * min(1.0, head * 2) + 192 * white)
        return (red, min(255, green), min(255, blue), int(255 * a))
    png("prtSpark", S, S, spark)
    png("prtStreak", SW, SH, streak)


# ---------------------------------------------------------------- XML emit


class Xml:
    def __init__(self):
        self.parts = []

    def add(self, s):
        self.parts.append(s)

    def drawing(self, d, name=None, export=False):
        n, ox, oy = d
        self.add('<drawing name="%s" src="${farmDir}/%s.svg" ox="%s" oy="%s"%s/>' % (
            name or n, n, f1(ox), f1(oy), ' export="true"' if export else ""))

    def text(self):
        return "\n".join(self.parts)


def emit_village(x):
    for d in ground_svgs():
        x.drawing(d)
    # Each layer of the ground is named after its drawing ("roadEndW_mc"), so the art's checks can show the roads
    # alone.
    x.add('<clip name="fgGround">')
    for name in ["fgGrass", "fgRoadsDown", "fgRoadsAcross", "fgTrees0",
                 "fgTrees1", "fgTrees2", "fgTrees3", "fgScenery"]:
        x.add('  <place sym="%s" name="%s_mc"/>' % (name, name[2].lower() + name[3:]))
    x.add('</clip>')

    # pigs standing in places (tinted whole by the code)
    x.drawing(svg("fStandPigA", -18, -30, 36, 36, stand_pig(1.0, 0)))
    x.drawing(svg("fStandPigB", -18, -30, 36, 36, stand_pig(1.0, 1)))
    for look in "AB":
        x.add('<clip name="fStandPig%sClip"><place sym="fStandPig%s"/></clip>' % (look, look))
    for i, pig in enumerate(("ps28", "ps29", "ps30")):
        x.add('<clip name="%s" export="true"><place sym="fStandPig%sClip" name="pig_mc" sx="%s" sy="%s"/></clip>' % (
            pig, "AB"[i % 2], f1(1 + 0.15 * i), f1(1 + 0.15 * i)))

    # the pool: the wallow with its walkway, 33 places
    cx, cy = 0, 6
    g = ell(cx, cy + 4, 168, 96, "#000000", 'fill-opacity="0.12"')
    g += ell(cx, cy, 160, 90, "#B78B5A", outl("#8A5A2B", 2))
    g += ell(cx, cy, 138, 74, MUD, outl(MUD_DARK, 1.5))
    g += ell(cx - 30, cy - 10, 70, 30, MUD_WET, 'fill-opacity="0.6"') + ell(cx + 40, cy + 20, 50, 18, "#7FB8D8",
                                                                            'fill-opacity="0.55"')
    for a in range(0, 360, 40):
        g += ell(cx + 150 * math.cos(math.radians(a)), cy + 84 * math.sin(math.radians(a)), 8, 4, "#9C7444")
    x.drawing(svg("fPoolMud", -180, -100, 360, 210, g))
    x.drawing(walkway_svg(0, "fPoolWalk"))
    pool_places = []
    for i in range(33):
        ring = 0 if i < 12 else (1 if i < 24 else 2)
        k = i if ring == 0 else (i - 12 if ring == 1 else i - 24)
        nring = [12, 12, 9][ring]
        a = k * 360 / nring + ring * 17
        rx, ry = [118, 78, 36][ring], [58, 38, 16][ring]
        pool_places.append((cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)) + 6))
    order = sorted(range(33), key=lambda i: pool_places[i][1])
    x.add('<clip name="fPoolBase">')
    x.add('  <place sym="fPoolWalk" name="walk_mc"/>')
    x.add('  <place sym="fPoolMud"/>')
    for i in order:
        px, py = pool_places[i]
        x.add('  <place sym="fPigPlace%s" name="p%d" x="%s" y="%s"/>' % ("AB"[i % 2], i + 1, f1(px), f1(py)))
    x.add('</clip>')
    for look in "AB":
        x.add('<clip name="fPigPlace%s"><place sym="fStandPig%sClip" name="pig_mc"/></clip>' % (look, look))

    # features, sites, texts
    x.drawing(site_svg())
    x.drawing(site_board_svg())
    x.drawing(emitter_svg())
    x.add('<clip name="fEmitterClip"><place sym="fEmitter"/></clip>')
    x.add('<clip name="fPrts"><place sym="fEmitterClip" name="emitter_mc"/></clip>')
    x.add('<clip name="fConstr">')
    x.add('  <place sym="fSiteBoard"/>')
    x.add('  <text name="soon_txt" x="-76" y="-68" w="152" h="24" style="siteSoon">Coming Soon!</text>')
    x.add('  <text name="name1_txt" x="-76" y="-49" w="152" h="19" style="siteSmall">Under Construction</text>')
    x.add('  <text name="name2_txt" x="-76" y="-36" w="152" h="23" style="siteName">Football Stadium</text>')
    x.add('  <text name="needs_txt" x="-76" y="-18" w="152" h="32" style="siteSmall" multiline="true" wrap="true">'
          'You have 999 of 999 pigs needed for completion.</text>')
    x.add('</clip>')
    x.add('<clip name="fSiteClip">')
    x.add('  <place sym="fSite"/>')
    x.add('  <place sym="fConstr" name="constr_mc" x="0" y="-12"/>')
    x.add('</clip>')
    for n in range(1, 12):
        x.drawing(svg("fArt%d" % n, -140, -150, 280, 240, FEATURE_ART[n - 1]()))
        x.drawing(yard_svg(n))
        x.drawing(walkway_svg(n, "fWalk%d" % n))
        x.add('<clip name="fBuilt%d">' % n)
        x.add('  <place sym="fYard%d"/>' % n)
        x.add('  <place sym="fWalk%d" name="walk_mc"/>' % n)
        x.add('  <place sym="fArt%d"/>' % n)
        x.add('  <holder name="anim_mc" x="0" y="-40"/>')
        pts = pig_places(n)
        for i in sorted(range(len(pts)), key=lambda i: pts[i][1]):
            px, py = pts[i]
            x.add('  <place sym="fPigPlace%s" name="p%d" x="%s" y="%s"/>' % ("AB"[i % 2], i + 1, f1(px), f1(py)))
        # the fountain rises from a tray in front of the landmark
        x.add('  <place sym="fPrts" name="prts_mc" x="-35" y="%s"/>' % f1(walkway(n)["loop"][1] - 24))
        x.add('</clip>')
        x.add('<clip name="farm_f%d" export="true">' % n)
        x.add('  <place sym="fBuilt%d" name="a_mc"/>' % n)
        x.add('  <place sym="fSiteClip" name="uc_mc"/>')
        x.add('</clip>')
        x.add('<clip name="const_f%d" export="true">' % n)
        x.add('  <place sym="fConstr" name="constr_mc" x="0" y="-12"/>')
        x.add('</clip>')

    # the map and the overlay
    x.add('<clip name="birdseye" export="true">')
    x.add('  <place sym="fgGround" name="ground_mc"/>')
    x.add('  <place sym="fPoolBase" name="base_mc" x="%s" y="%s"/>' % POOL)
    for n in range(1, 12):
        x.add('  <holder name="n%d_mc" x="%s" y="%s"/>' % (n, f1(FEATURES[n][0]), f1(FEATURES[n][1])))
    x.add('</clip>')
    x.add('<clip name="fOverlayHolder"><holder name="a_mc"/></clip>')
    x.add('<clip name="birdseyeN" export="true">')
    for n in range(1, 12):
        x.add('  <place sym="fOverlayHolder" name="n%d_mc" x="%s" y="%s"/>' % (n, f1(FEATURES[n][0]),
                                                                              f1(FEATURES[n][1])))
    x.add('</clip>')

    # walk cycles
    frames = 8
    for si, sprite in enumerate(["aa", "bb", "cc", "dd", "ee", "ff", "gg", "hh",
                                 "ii", "jj", "kk", "ll", "mm", "nn", "oo", "pp"]):
        heading = [180, 141, 116, 101, 90, 79, 64, 39, 0, -39, -64, -79, -90, -101, -116, -141][si]
        for fr in range(frames):
            d = svg("fWalk_%s_%d" % (sprite, fr + 1), -26, -26, 52, 44, walk_pig(heading, fr / frames))
            x.drawing(d, "fWalkPig_%s_%d" % (sprite, fr + 1))
        x.add('<clip name="%s" export="true" frames="%d">' % (sprite, frames))
        x.add('  <layer name="pig">')
        for fr in range(frames):
            x.add('    <key frame="%d" sym="fWalkPig_%s_%d"/>' % (fr + 1, sprite, fr + 1))
        x.add('  </layer>')
        x.add('</clip>')

    # walker paths
    x.add('<clip name="fPathObj"><holder name="nObj"/></clip>')
    for place in range(12):
        for k, pts in enumerate(walk_paths(place), 1):
            samples = resample(pts, 1.5)
            hs = headings(samples)
            nfr = len(samples)
            x.add('<clip name="w%d_%d" export="true" frames="%d" autoplay="false" stops="%d">' % (place, k, nfr, nfr))
            x.add('  <label name="a" frame="1"/><label name="e" frame="%d"/>' % nfr)
            x.add('  <layer name="walk">')
            for fr, ((px, py), h) in enumerate(zip(samples, hs)):
                if fr == 0:
                    x.add('    <key frame="1" sym="fPathObj" name="obj" x="%s" y="%s" r="%s"/>' % (f1(px), f1(py), f1(h)))
                else:
                    x.add('    <key frame="%d" x="%s" y="%s" r="%s"/>' % (fr + 1, f1(px), f1(py), f1(h)))
            x.add('  </layer>')
            x.add('</clip>')

    spark_pngs()
    x.add('<bitmap name="prtSpark" src="${farmDir}/prtSpark.png" export="true"/>')
    x.add('<bitmap name="prtStreak" src="${farmDir}/prtStreak.png" export="true"/>')


# ---------------------------------------------------------------- the pool screen

LOOKUP = [0, 3, 10, 24, 19, 11, 22, 5, 26, 7, 16, 12, 25, 20, 4, 14, 17, 1, 18, 8, 13, 6, 2, 9, 15, 21, 23, 27]


def pool_slots():
    """27 spots in and round the wallow, three rows; the first pigs to come get the middle. The rows are spaced so
    that the outermost pig at the largest size (1.22 of its place) stays 17 px inside the 760 stage."""
    rows = [(262, 8, 90, 0.86), (318, 9, 80, 0.95), (382, 10, 68, 1.04)]
    slots = []
    for y, n, step, s in rows:
        for i in range(n):
            x = 380 + (i - (n - 1) / 2) * step + (11 if n % 2 == 0 else 0) * (1 if i % 2 else -1)
            slots.append((x, y + (6 if i % 2 else 0), s))
    centre = (380, 330)
    by_fill = sorted(slots, key=lambda p: (math.hypot((p[0] - centre[0]) / 1.8, p[1] - centre[1])))
    place = {}
    for k in range(1, 28):
        place["p%d" % LOOKUP[k]] = by_fill[k - 1]
    return place


def pool_background(phone):
    x0, w = (-128, 1016) if phone else (0, 760)
    y0, h = (-24, 588) if phone else (0, 540)
    g = '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>' \
        '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (c("skyDeep"), c("sky"))
    g += rect(x0, y0, w, 200 - y0, "url(#sky)")
    g += circle(660, 60, 34, c("sun"), 'fill-opacity="0.95"') + circle(660, 60, 46, c("sun"), 'fill-opacity="0.25"')
    for cx, cy, s in ((120, 60, 1.0), (330, 40, 0.8), (520, 90, 0.7)):
        g += ell(cx, cy, 40 * s, 14 * s, c("white")) + ell(cx + 22 * s, cy - 8 * s, 24 * s, 14 * s, c("white"))
    g += path("M%d 190 Q120 130 260 170 Q400 120 540 165 Q660 130 %d 170 L%d 240 L%d 240 Z" % (
        x0, x0 + w, x0 + w, x0), "#5DB04A")
    g += rect(x0, 200, w, y0 + h - 200, c("grass"))
    g += path("M%d 230 Q380 210 %d 236 L%d %d L%d %d Z" % (x0, x0 + w, x0 + w, y0 + h, x0, y0 + h), c("meadow"),
              'fill-opacity="0.5"')
    # barn, silo and fence behind the wallow
    g += building(40, 214, 110, 40, 70, c("tentRed"), "#7A3A2A", c("white"), "gable")
    g += rect(80, 170, 30, 44, c("white"), 2, outl()) + line([(80, 170), (110, 214)], c("tentRed"), 2) + \
        line([(110, 170), (80, 214)], c("tentRed"), 2)
    g += rect(158, 130, 30, 84, "#D8D0C0", 4, outl()) + ell(173, 130, 15, 8, "#A8A090", outl())
    g += fence(x0, 232, x0 + w, 232, 26)
    for tx in (250, 300, 470, 590, 730):
        g += tree(tx, 215, 1.1, tx % 3)
    g += bunting(196, 186, 560, 190, 16, 8)
    g += rect(194, 150, 4, 82, c("woodDark")) + rect(558, 150, 4, 82, c("woodDark"))
    g += flowers(60, 470, 9, 1) + flowers(700, 460, 9, 2) + flowers(40, 300, 7, 3)
    return svg("poolBg" + ("PH" if phone else ""), x0, y0, w, h, g)


def pool_wallow():
    g = ell(380, 340, 330, 128, "#000000", 'fill-opacity="0.12"')
    g += ell(380, 334, 320, 122, "#B78B5A", outl("#8A5A2B", 2.5))
    g += ell(380, 334, 296, 106, MUD, outl(MUD_DARK, 2))
    g += ell(330, 310, 150, 40, MUD_WET, 'fill-opacity="0.55"')
    g += ell(470, 360, 110, 30, "#7FB8D8", 'fill-opacity="0.5"') + ell(450, 352, 40, 6, c("white"), 'fill-opacity="0.5"')
    for a in range(0, 360, 24):
        g += ell(380 + 308 * math.cos(math.radians(a)), 334 + 114 * math.sin(math.radians(a)), 12, 5, "#9C7444")
    return svg("poolMud", 40, 200, 680, 280, g)


def emit_pool(x):
    x.drawing(pool_background(False))
    x.drawing(pool_background(True))
    x.drawing(pool_wallow())
    x.drawing(svg("poolPig", -40, -60, 80, 68, lounge_pig()))
    for k in (1, 2, 3):
        x.drawing(svg("poolSpots%d" % k, -40, -60, 80, 68, lounge_spots(k)))
    x.drawing(svg("poolPigMud", -42, -16, 84, 24, mud_front()))
    # ducks and splashes nobody touches
    g = ""
    for dx, dy in ((560, 300), (200, 370)):
        g += ell(dx, dy, 11, 6, c("white"), outl("#8A7A7A", 1)) + circle(dx + 8, dy - 6, 5, c("white"), outl("#8A7A7A", 1))
        g += poly([(dx + 12, dy - 7), (dx + 18, dy - 5), (dx + 12, dy - 4)], "#FF9A1E")
    for sx, sy in ((300, 420), (470, 270)):
        g += path("M%d %d q4 -10 8 0 q4 -8 8 0" % (sx, sy), "none", 'stroke="#FFFFFF" stroke-width="2" stroke-opacity="0.7"')
    x.drawing(svg("poolExtras", 150, 250, 460, 190, g))
    x.drawing(svg("poolSign", 0, 0, 250, 130,
                  rect(4, 6, 242, 120, "#000000", 12, 'fill-opacity="0.2"') +
                  rect(2, 2, 240, 118, c("straw"), 12, outl(c("woodDark"), 3)) +
                  rect(12, 12, 220, 98, c("cream"), 7, outl(c("wood"), 1.5)) +
                  bunting(16, 4, 228, 4, 3, 5)))
    x.drawing(svg("poolSignPH", 0, 0, 330, 160,
                  rect(4, 6, 322, 150, "#000000", 14, 'fill-opacity="0.2"') +
                  rect(2, 2, 320, 148, c("straw"), 14, outl(c("woodDark"), 3)) +
                  rect(12, 12, 300, 128, c("cream"), 8, outl(c("wood"), 1.5)) +
                  bunting(16, 4, 308, 4, 3, 6)))
    x.add('<clip name="poolPigBody"><place sym="poolPig"/></clip>')
    for k in (1, 2, 3):
        x.add('<clip name="poolSpotClip%d"><place sym="poolSpots%d"/></clip>' % (k, k))
    x.add('<clip name="poolBgClip"><place sym="poolBg"/></clip>')
    x.add('<clip name="poolBgClipPH"><place sym="poolBgPH"/></clip>')
    x.add('<clip name="poolExtrasClip"><place sym="poolExtras"/></clip>')
    slots = pool_slots()
    for form, phone, lang, dual_only in (("farm", False, "en", False), ("farmPH", True, "en", False),
                                         ("farmLOC", False, "de", False), ("farmLOCPH", True, "de", False),
                                         ("farmDE", False, "de", True), ("farmFR", False, "fr", True),
                                         ("farmNE", False, "ne", True)):
        x.add('<clip name="%s" export="true"%s>' % (form, ' editions="dual"' if dual_only else ""))
        if phone:
            x.add('  <place sym="poolBgClipPH" name="bg_mc"/>')
        else:
            x.add('  <place sym="poolBgClip" name="background_mc"/>')
        x.add('  <place sym="poolMud"/>')
        x.add('  <place sym="poolExtrasClip" name="exPigs_mc"/>')
        for pname, (px, py, s) in sorted(slots.items(), key=lambda kv: kv[1][1]):
            x.add('  <place sym="poolPlace%s" name="%s" x="%s" y="%s"/>' % (f1(s * 100), pname, f1(px), f1(py)))
        texts = POOL_TEXTS[lang]
        ph = "PH" if phone else ""
        sign, body = POOL_SIGN[phone]
        x.add('  <place sym="poolSign%s" x="%s" y="%s"/>' % (ph, sign[0], sign[1]))
        for (name, style, key, text), (fx, fy, fw, fh) in zip(POOL_FIELDS, POOL_BOXES[phone]):
            text = texts[text] if isinstance(text, int) else text
            x.add('  <text name="%s" x="%d" y="%d" w="%d" h="%d" style="%s%s"%s>%s</text>' % (
                name, fx, fy, fw, fh, style, ph, ' key="%s"' % key if key else "", text))
        x.add('  <layer name="body"><key frame="1" name="body_txt" effect="poolGlow">'
              '<text name="body_txt" x="%d" y="%d" w="%d" h="%d" style="poolBody%s" multiline="true" '
              'wrap="true" key="IDS_POOLBODY_TXT">%s</text></key></layer>' % (body + (ph, texts[3])))
        x.add('</clip>')
    for s in sorted(set(v[2] for v in slots.values())):
        x.add('<clip name="poolPlace%s">' % f1(s * 100))
        x.add('  <place sym="poolPigBody" name="pig_mc" sx="%s" sy="%s"/>' % (f1(s), f1(s)))
        for k in (1, 2, 3):
            x.add('  <place sym="poolSpotClip%d" name="sp_%d" sx="%s" sy="%s" blend="multiply"/>' % (k, k, f1(s), f1(s)))
        x.add('  <place sym="poolPigMud" sx="%s" sy="%s"/>' % (f1(s), f1(s)))
        x.add('</clip>')


# The pool sign's fields (name, style, key, text or index into POOL_TEXTS)
# and their boxes on the desktop and the phone sign; the sign's place and the
# empty pool's message box.
POOL_FIELDS = [("pop_txt", "poolLabel", "IDS_POOLPOP_TXT", 0), ("popNum_txt", "poolNum", "", "9,999,999"),
               ("next_txt", "poolLabel", "IDS_POOLNEXT_TXT", 1),
               ("nextName_txt", "poolName", "IDS_FEATURENAME10", "Football Stadium"),
               ("need_txt", "poolLabel", "IDS_POOLNEED_TXT", 2), ("needNum_txt", "poolNum", "", "45")]
POOL_BOXES = {False: [(22, 22, 128, 26), (134, 22, 100, 26), (22, 46, 212, 24), (22, 65, 212, 26),
                      (22, 90, 178, 26), (196, 90, 38, 26)],
              True: [(20, 18, 170, 32), (178, 18, 134, 32), (20, 48, 292, 32), (20, 74, 292, 34),
                     (20, 106, 210, 32), (222, 106, 90, 32)]}
POOL_SIGN = {False: ((10, 8), (150, 290, 460, 80)), True: ((8, 6), (110, 278, 540, 96))}

POOL_TEXTS = {
    "en": ("Population", "Next Feature", "Pigs Needed",
           "Your farm is waiting for its first pig! Feed a pig through all 5 rounds of a game and it will come "
           "home to live here."),
    "de": ("Schweine", "Nächstes Bauwerk", "Noch benötigt",
           "Dein Hof wartet auf sein erstes Schwein! Füttere ein Schwein durch alle 5 Runden eines Spiels."),
    "fr": ("Population", "Prochain bâtiment", "Cochons nécessaires",
           "Votre ferme attend son premier cochon ! Nourrissez un cochon pendant les 5 manches d'une partie."),
    "ne": ("Aantal varkens", "Volgend gebouw", "Varkens nodig",
           "Je boerderij wacht op haar eerste varken! Voer een varken door alle 5 rondes van een spel."),
}


def main():
    global OUT
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out_dir")
    ap.add_argument("--style", required=True)
    a = ap.parse_args()
    OUT = a.out_dir
    os.makedirs(OUT, exist_ok=True)
    read_palette(a.style)
    v = Xml()
    emit_village(v)
    write("village.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<!-- Generated by art/farm/render.py. -->\n'
          '<village>\n' + v.text() + '\n</village>\n')
    p = Xml()
    emit_pool(p)
    write("pool.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<!-- Generated by art/farm/render.py. -->\n'
          '<pool>\n' + p.text() + '\n</pool>\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
