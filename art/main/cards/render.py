#!/usr/bin/env python3
"""Draws the 54 card faces of the main art as SVG files, one c_<n>.svg each.

    render.py OUTDIR --style art/style/style.xml

One card template over a rank table and a suit table. Card n is
suit * 13 + rank, suits clubs, diamonds, hearts, spades, ranks ace, 2 to 10,
jack, queen, king: c_0 is the ace of clubs, c_51 the king of spades. c_52 is
the empty place of a pile, c_67 the card back, drawn at the face size so the
game can measure a card from it.

Every card is 277 x 388 units, so the game's card scale of 0.217 shows it
60 x 84 on the 760 px wide stage. Colours come from the shared palette in
style.xml. The output is plain text built in a fixed order: the same
sources give the same bytes on every run.
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ET

W, H = 277, 388
RADIUS = 28          # 6 px at the shown size
CX, CY = W / 2, H / 2

SUITS = ["club", "diamond", "heart", "spade"]
RANKS = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"]

# Suit outlines in a 100 x 100 box around (50, 50).
SUIT_PATHS = {
    "heart": "M50,94 C22,70 2,52 2,30 C2,14 14,4 28,4 C38,4 46,10 50,20 "
             "C54,10 62,4 72,4 C86,4 98,14 98,30 C98,52 78,70 50,94 Z",
    "diamond": "M50,2 Q66,28 88,50 Q66,72 50,98 Q34,72 12,50 Q34,28 50,2 Z",
    "spade": "M50,3 C76,26 98,44 98,63 C98,79 87,87 75,87 C65,87 57,82 54,75 "
             "C55,85 59,92 67,98 L33,98 C41,92 45,85 46,75 C43,82 35,87 25,87 "
             "C13,87 2,79 2,63 C2,44 24,26 50,3 Z",
    "club": "M54,60 C54,80 59,91 68,98 L32,98 C41,91 46,80 46,60 Z "
            "M50,4 A22,22 0 1 1 49.9,4 Z M26,40 A22,22 0 1 1 25.9,40 Z "
            "M74,40 A22,22 0 1 1 73.9,40 Z M50,42 A14,14 0 1 1 49.9,42 Z",
}

# Pip places of the number cards: (column, row) with columns L, C, R and
# rows as fractions from the top pip row (0) to the bottom one (1).
COL = {"L": 92, "C": CX, "R": W - 92}
TOP, BOTTOM = 72, H - 72
PIPS = {
    "2": [("C", 0), ("C", 1)],
    "3": [("C", 0), ("C", 0.5), ("C", 1)],
    "4": [("L", 0), ("R", 0), ("L", 1), ("R", 1)],
    "5": [("L", 0), ("R", 0), ("C", 0.5), ("L", 1), ("R", 1)],
    "6": [("L", 0), ("R", 0), ("L", 0.5), ("R", 0.5), ("L", 1), ("R", 1)],
    "7": [("L", 0), ("R", 0), ("C", 0.25), ("L", 0.5), ("R", 0.5), ("L", 1), ("R", 1)],
    "8": [("L", 0), ("R", 0), ("C", 0.25), ("L", 0.5), ("R", 0.5), ("C", 0.75), ("L", 1), ("R", 1)],
    "9": [("L", 0), ("R", 0), ("L", 1 / 3), ("R", 1 / 3), ("C", 0.5),
          ("L", 2 / 3), ("R", 2 / 3), ("L", 1), ("R", 1)],
    "10": [("L", 0), ("R", 0), ("C", 1 / 6), ("L", 1 / 3), ("R", 1 / 3),
           ("L", 2 / 3), ("R", 2 / 3), ("C", 5 / 6), ("L", 1), ("R", 1)],
}
PIP_SIZE = 50

# The corner index: a big rank over a suit pip, inside the strip that a
# fanned card leaves showing (a quarter of the width less 2 px).
INDEX_CX = 34
INDEX_MAX_W = 50
RANK_BASELINE = 80
INDEX_PIP = 40
INDEX_PIP_TOP = 90
# The rank figures are our own stroke letters: centre lines drawn with one
# round-ended pen, so every card draws them as plain paths (no font to
# find and lay out each time a card is drawn). Each glyph spans its centre
# line from x = 0 to its width, from the cap line (RANK_TOP) down to the
# baseline (RANK_BOTTOM), in the index's units; the pen adds half its
# width all round, so a rank stands as tall as a bold 76 unit capital.
RANK_PEN = 10.5
RANK_TOP, RANK_BOTTOM = -49.5, -5.5
GLYPHS = {
    "A": (34, ['M0,-5.5 L17,-49.5 L34,-5.5', 'M7.5,-19 L26.5,-19']),
    "1": (10, ['M0,-40 L10,-49.5 L10,-5.5']),
    "2": (27, ['M0.5,-38 C0.5,-52 27,-53 27,-37 C27,-26 13,-20 0.5,-5.5 L27.5,-5.5']),
    "3": (27, ['M1,-43 C5,-52 26.5,-52.5 26.5,-39 C26.5,-31 18,-28.5 11,-28.5 '
               'C19,-28.5 27.5,-25 27.5,-16 C27.5,-1 4,-2.5 0,-12']),
    "4": (29, ['M21,-5.5 L21,-49.5 L0,-18 L29,-18']),
    "5": (27, ['M25,-49.5 L5,-49.5 L3,-29 C9,-33.5 27.5,-35 27.5,-18 C27.5,-2 5,-2.5 0.5,-11']),
    "6": (27, ['M24,-46.5 C12,-53 0.5,-44 0.5,-25 C0.5,-9 7,-5 14,-5 C23,-5 27.5,-11.5 27.5,-18.5 '
               'C27.5,-26.5 22,-31.5 14,-31.5 C7,-31.5 2,-27.5 0.5,-22']),
    "7": (27, ['M0,-49.5 L27,-49.5 C19,-38 11.5,-24 9.5,-5.5']),
    "8": (27, ['M13.5,-49.5 C20,-49.5 24,-45.5 24,-39.5 C24,-33 19.5,-28.5 13.5,-28.5 '
               'C7.5,-28.5 3,-33 3,-39.5 C3,-45.5 7,-49.5 13.5,-49.5 Z',
               'M13.5,-28.5 C21.5,-28.5 27,-24 27,-17 C27,-9.5 21,-5.5 13.5,-5.5 '
               'C6,-5.5 0,-9.5 0,-17 C0,-24 5.5,-28.5 13.5,-28.5 Z']),
    "9": (27, ['M3.5,-8.5 C15.5,-2 27,-11 27,-30 C27,-46 20.5,-50 13.5,-50 C4.5,-50 0,-43.5 0,-36.5 '
               'C0,-28.5 5.5,-23.5 13.5,-23.5 C20.5,-23.5 25.5,-27.5 27,-33']),
    "0": (24, ['M12,-49.5 C20,-49.5 24,-40 24,-27.5 C24,-15 20,-5.5 12,-5.5 '
               'C4,-5.5 0,-15 0,-27.5 C0,-40 4,-49.5 12,-49.5 Z']),
    "J": (22, ['M22,-49.5 L22,-18 C22,-8.5 17.5,-5 11,-5 C5,-5 1,-8.5 0,-15']),
    "Q": (36, ['M18,-49.5 C29,-49.5 36,-40 36,-27.5 C36,-15 29,-5.5 18,-5.5 '
               'C7,-5.5 0,-15 0,-27.5 C0,-40 7,-49.5 18,-49.5 Z', 'M21,-17 L35,-3']),
    "K": (29, ['M1,-49.5 L1,-5.5', 'M29,-49.5 L1,-21', 'M11.5,-31 L30,-5.5']),
}
RANK_GAP = 6   # between the figures of "10", centre line to centre line beyond the pens


def rank_glyphs(rank):
    """The rank's centre-line paths, laid side by side, and their width."""
    paths, x = [], 0.0
    for i, ch in enumerate(rank):
        w, strokes = GLYPHS[ch]
        if i:
            x += RANK_PEN + RANK_GAP
        for d in strokes:
            paths.append((x, d))
        x += w
    return paths, x

def palette(style_path):
    colours = {}
    for c in ET.parse(style_path).getroot().iter("color"):
        colours[c.get("name")] = c.get("value")
    return colours


def num(v):
    """A plain decimal with at most two places and no trailing zeros."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def pip(suit, cx, cy, size, fill, flip=False, extra=""):
    s = size / 100.0
    rot = " rotate(180 50 50)" if flip else ""
    return ('<path transform="translate(%s %s) scale(%s)%s" d="%s" fill="%s"%s/>'
            % (num(cx - size / 2), num(cy - size / 2), num(s), rot, SUIT_PATHS[suit], fill, extra))


def index(rank, suit, ink):
    """The top-left index; the bottom-right one is the same turned round."""
    paths, width = rank_glyphs(rank)
    squeeze = min(1.0, INDEX_MAX_W / (width + RANK_PEN))
    strokes = "".join('<path transform="translate(%s 0)" d="%s"/>' % (num(x), d) if x else '<path d="%s"/>' % d
                      for x, d in paths)
    rank_el = ('<g transform="translate(%s %d) scale(%s 1) translate(%s 0)" fill="none" stroke="%s" '
               'stroke-width="%s" stroke-linecap="round" stroke-linejoin="round">%s</g>'
               % (num(INDEX_CX), RANK_BASELINE, num(squeeze), num(-width / 2), ink, num(RANK_PEN), strokes))
    pip_el = pip(suit, INDEX_CX, INDEX_PIP_TOP + INDEX_PIP / 2, INDEX_PIP, ink)
    corner = rank_el + pip_el
    return corner + '<g transform="rotate(180 %s %s)">%s</g>' % (num(CX), num(CY), corner)


def face_base(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '%s\n</svg>\n' % (W, H, W, H, body))


def card_outline(fill, stroke):
    return ('<rect x="2" y="2" width="%d" height="%d" rx="%d" fill="%s" stroke="%s" stroke-width="4"/>'
            % (W - 4, H - 4, RADIUS - 2, fill, stroke))


# ---------------------------------------------------------------- portraits

FRAME = (68, 34, W - 68, H - 34)   # left, top, right, bottom
FIGURE_SCALE = 1.12               # the figure, grown from the bottom of the frame

# Each suit dresses its figures in its own colours: red suits in reds,
# dark suits in dark greens and blues.
def outfit(suit, p):
    return {
        "club": {"coat": p["felt"], "trim": p["sun"], "sky": "#E4F4D8"},
        "spade": {"coat": "#27415E", "trim": p["skyDeep"], "sky": "#DCEFFB"},
        "heart": {"coat": p["tentRed"], "trim": p["pig"], "sky": "#FDE3E6"},
        "diamond": {"coat": p["cardRed"], "trim": p["sun"], "sky": "#FFF0D0"},
    }[suit]


SKIN = "#F9D3B0"
HAIR = {"J": "#8A5A2B", "Q": "#C8682C", "K": "#9A9A9A"}


def bunting(p, left, top, right):
    """A string of fair flags across the top of the portrait."""
    out = ['<path d="M%d,%d Q%s,%d %d,%d" fill="none" stroke="%s" stroke-width="2"/>'
           % (left, top + 10, num((left + right) / 2), top + 26, right, top + 10, p["woodDark"])]
    colours = [p["tentRed"], p["sun"], p["skyDeep"], p["white"]]
    n = 6
    step = (right - left) / n
    for i in range(n):
        x0 = left + i * step + 3
        x1 = x0 + step - 6
        t0 = (x0 - left) / (right - left)
        t1 = (x1 - left) / (right - left)
        y0 = top + 10 + 32 * t0 * (1 - t0)
        y1 = top + 10 + 32 * t1 * (1 - t1)
        out.append('<path d="M%s,%s L%s,%s L%s,%s Z" fill="%s" stroke="%s" stroke-width="1.5"/>'
                   % (num(x0), num(y0), num(x1), num(y1), num((x0 + x1) / 2), num(max(y0, y1) + 22),
                      colours[i % 4], p["woodDark"]))
    return "".join(out)


def portrait(rank, suit, ink, p):
    left, top, right, bottom = FRAME
    o = outfit(suit, p)
    line = p["ink"]
    cx = CX
    hy = 196            # centre of the head
    out = []
    out.append('<rect x="%d" y="%d" width="%d" height="%d" rx="10" fill="%s"/>'
               % (left, top, right - left, bottom - top, o["sky"]))
    out.append(bunting(p, left, top, right))
    out.append('<clipPath id="frame"><rect x="%d" y="%d" width="%d" height="%d" rx="10"/></clipPath>'
               % (left, top, right - left, bottom - top))
    out.append('<g clip-path="url(#frame)"><g transform="translate(%s %d) scale(%s) translate(%s %d)">'
               % (num(cx), bottom, num(FIGURE_SCALE), num(-cx), -bottom))
    # Shoulders and coat.
    out.append('<path d="M%d,%d C%d,282 %d,262 %s,258 C%d,262 %d,282 %d,%d Z" fill="%s" stroke="%s" stroke-width="3"/>'
               % (left + 6, bottom, left + 10, cx - 40, num(cx), cx + 40, right - 10, right - 6, bottom, o["coat"], line))
    # Hair behind the head (the queen's long hair falls to her shoulders).
    if rank == "Q":
        out.append('<path d="M%s,%d C%s,130 %s,130 %s,%d L%s,274 L%s,274 Z" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx - 50), 270, num(cx - 62), num(cx + 62), num(cx + 50), 270, num(cx + 50), num(cx - 50),
                      HAIR["Q"], line))
    # Neck and face.
    out.append('<rect x="%s" y="%d" width="26" height="40" fill="%s" stroke="%s" stroke-width="3"/>'
               % (num(cx - 13), hy + 26, SKIN, line))
    # Collar by rank: the jack's neckerchief, the queen's beads, the king's ermine.
    if rank == "J":
        out.append('<path d="M%s,258 L%s,258 L%s,292 Z" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx - 30), num(cx + 30), num(cx), o["trim"], line))
    elif rank == "Q":
        for i in range(7):
            x = cx - 27 + i * 9
            y = 262 + 9 * (1 - ((i - 3) / 3.0) ** 2)
            out.append('<circle cx="%s" cy="%s" r="5" fill="%s" stroke="%s" stroke-width="1.5"/>'
                       % (num(x), num(y), p["white"], line))
    else:
        out.append('<path d="M%s,262 C%s,250 %s,250 %s,262 L%s,276 C%s,266 %s,266 %s,276 Z" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx - 52), num(cx - 30), num(cx + 30), num(cx + 52), num(cx + 52),
                      num(cx + 30), num(cx - 30), num(cx - 52), p["white"], line))
    out.append('<ellipse cx="%s" cy="%d" rx="38" ry="42" fill="%s" stroke="%s" stroke-width="3"/>'
               % (num(cx), hy, SKIN, line))
    # The king's beard sits over his chin.
    if rank == "K":
        out.append('<path d="M%s,%d C%s,%d %s,%d %s,%d C%s,%d %s,%d %s,%d Z" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx - 37), hy + 6, num(cx - 34), hy + 66, num(cx + 34), hy + 66, num(cx + 37), hy + 6,
                      num(cx + 22), hy + 28, num(cx - 22), hy + 28, num(cx - 37), hy + 6, HAIR["K"], line))
    # Eyes, cheeks, nose and smile.
    for dx in (-14, 14):
        out.append('<circle cx="%s" cy="%d" r="5" fill="%s"/>' % (num(cx + dx), hy - 6, line))
    for dx in (-25, 25):
        out.append('<circle cx="%s" cy="%d" r="7" fill="%s" fill-opacity="0.7"/>' % (num(cx + dx), hy + 10, p["pigMid"]))
    out.append('<path d="M%s,%d q4,8 0,10" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
               % (num(cx), hy, line))
    if rank == "K":
        out.append('<path d="M%s,%d q12,-8 18,0 q6,-8 18,0" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                   % (num(cx - 18), hy + 20, line))
    else:
        out.append('<path d="M%s,%d Q%s,%d %s,%d" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
                   % (num(cx - 14), hy + 18, num(cx), hy + 30, num(cx + 14), hy + 18, line))
    # Headwear by rank.
    if rank == "J":
        # A straw boater with a band in the suit's colour.
        out.append('<path d="M%s,%d C%s,%d %s,%d %s,%d Z" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx - 34), hy - 28, num(cx - 36), hy - 70, num(cx + 36), hy - 70, num(cx + 34), hy - 28,
                      p["straw"], line))
        out.append('<rect x="%s" y="%d" width="70" height="12" fill="%s"/>' % (num(cx - 35), hy - 42, o["coat"]))
        out.append('<ellipse cx="%s" cy="%d" rx="62" ry="11" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx), hy - 28, p["straw"], line))
        out.append('<path d="M%s,%d l-10,8 M%s,%d l10,8" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                   % (num(cx - 30), hy - 16, num(cx + 30), hy - 16, HAIR["J"]))
    elif rank == "Q":
        # Fringe and a ring of flowers.
        out.append('<path d="M%s,%d C%s,%d %s,%d %s,%d C%s,%d %s,%d %s,%d Z" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx - 38), hy - 6, num(cx - 40), hy - 50, num(cx + 40), hy - 50, num(cx + 38), hy - 6,
                      num(cx + 20), hy - 30, num(cx - 20), hy - 30, num(cx - 38), hy - 6, HAIR["Q"], line))
        for i, dx in enumerate((-32, -16, 0, 16, 32)):
            y = hy - 38 - (8 if dx == 0 else 4 if abs(dx) == 16 else 0)
            colour = o["trim"] if i % 2 == 0 else p["white"]
            out.append('<circle cx="%s" cy="%d" r="9" fill="%s" stroke="%s" stroke-width="2"/>'
                       % (num(cx + dx), y, colour, line))
            out.append('<circle cx="%s" cy="%d" r="3" fill="%s"/>' % (num(cx + dx), y, p["sun"]))
    else:
        # A gold crown with a jewel in the suit's colour.
        out.append('<path d="M%s,%d L%s,%d L%s,%d L%s,%d L%s,%d L%s,%d L%s,%d Z" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx - 36), hy - 30, num(cx - 40), hy - 78, num(cx - 18), hy - 56, num(cx), hy - 86,
                      num(cx + 18), hy - 56, num(cx + 40), hy - 78, num(cx + 36), hy - 30, p["sun"], line))
        out.append('<circle cx="%s" cy="%d" r="7" fill="%s" stroke="%s" stroke-width="2"/>'
                   % (num(cx), hy - 46, o["trim"] if suit in ("club", "spade") else p["cardRed"], line))
        out.append('<rect x="%s" y="%d" width="76" height="12" rx="3" fill="%s" stroke="%s" stroke-width="3"/>'
                   % (num(cx - 38), hy - 36, p["straw"], line))
    # A prize rosette on the coat, carrying the suit.
    out.append('<circle cx="%s" cy="316" r="22" fill="%s" stroke="%s" stroke-width="3"/>'
               % (num(cx), p["white"], line))
    out.append(pip(suit, cx, 316, 28, ink))
    out.append('</g></g>')
    out.append('<rect x="%d" y="%d" width="%d" height="%d" rx="10" fill="none" stroke="%s" stroke-width="3"/>'
               % (left, top, right - left, bottom - top, ink))
    return "".join(out)


# ---------------------------------------------------------------- the cards


def face(n, p):
    suit = SUITS[n // 13]
    rank = RANKS[n % 13]
    ink = p["cardRed"] if suit in ("diamond", "heart") else p["cardBlack"]
    body = [card_outline(p["white"], p["greyText"])]
    if rank == "A":
        body.append(pip(suit, CX, CY, 150, ink))
    elif rank in PIPS:
        for col, row in PIPS[rank]:
            y = TOP + (BOTTOM - TOP) * row
            body.append(pip(suit, COL[col], y, PIP_SIZE, ink, flip=row > 0.5))
    else:
        body.append(portrait(rank, suit, ink, p))
    body.append(index(rank, suit, ink))
    return face_base("\n".join(body))


def empty_place(p):
    """Where a pile lies empty: a dashed outline on a shade of the felt, with a snout."""
    body = [
        '<rect x="4" y="4" width="%d" height="%d" rx="%d" fill="#000000" fill-opacity="0.18" '
        'stroke="%s" stroke-opacity="0.75" stroke-width="7" stroke-dasharray="22 14"/>'
        % (W - 8, H - 8, RADIUS - 4, p["cream"]),
        '<ellipse cx="%s" cy="%s" rx="62" ry="46" fill="none" stroke="%s" stroke-opacity="0.4" stroke-width="9"/>'
        % (num(CX), num(CY), p["cream"]),
        '<ellipse cx="%s" cy="%s" rx="11" ry="18" fill="%s" fill-opacity="0.4"/>' % (num(CX - 22), num(CY), p["cream"]),
        '<ellipse cx="%s" cy="%s" rx="11" ry="18" fill="%s" fill-opacity="0.4"/>' % (num(CX + 22), num(CY), p["cream"]),
    ]
    return face_base("\n".join(body))


def back(p):
    """The card back: red and white checks in a cream border."""
    body = [
        '<defs><pattern id="checks" width="36" height="36" patternUnits="userSpaceOnUse" x="22" y="22">'
        '<rect width="36" height="36" fill="%s"/><rect width="18" height="18" fill="%s"/>'
        '<rect x="18" y="18" width="18" height="18" fill="%s"/></pattern></defs>' % (p["white"], p["tentRed"], p["tentRed"]),
        card_outline(p["cream"], p["greyText"]),
        '<rect x="22" y="22" width="%d" height="%d" rx="12" fill="url(#checks)" stroke="%s" stroke-width="3"/>'
        % (W - 44, H - 44, p["woodDark"]),
        '<circle cx="%s" cy="%s" r="48" fill="%s" stroke="%s" stroke-width="4"/>' % (num(CX), num(CY), p["cream"], p["woodDark"]),
        pip("heart", CX, CY + 2, 56, p["pigMid"]),
    ]
    return face_base("\n".join(body))


def cards(p):
    """Every card by symbol name, in a fixed order."""
    out = [("c_%d" % n, face(n, p)) for n in range(52)]
    out.append(("c_52", empty_place(p)))
    out.append(("c_67", back(p)))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("outdir")
    ap.add_argument("--style", required=True, help="art/style/style.xml, for the palette")
    args = ap.parse_args()
    p = palette(args.style)
    os.makedirs(args.outdir, exist_ok=True)
    for name, svg in cards(p):
        path = os.path.join(args.outdir, name + ".svg")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(svg)
    return 0


if __name__ == "__main__":
    sys.exit(main())
