#!/usr/bin/python3
"""Builds the game's font collection "qvxk.ttf": the faces "Quorvin" Regular
and Bold, the text of GNU FreeFont's FreeSans and FreeSansBold with the chess
characters of the game in place of the Windows Latin 1 characters whose codes
the game gives them.

The game draws 8-bit text as Windows Latin 1, so a chess code byte reaches the
font as the Unicode character that code page gives the byte (0x8B as U+2039,
0xB0 as U+00B0); each such character is mapped to its chess glyph here.

- Diagram codes: one cell each, as wide as the line is high, so that eight
  lines of eight codes close into a square board. A light cell holds the bare
  piece; a dark cell is hatched diagonally, the hatching cut away around the
  piece's dilated silhouette.
- Figurines: the pieces at the height of capital letters, for figurine
  notation.

The pieces are FreeSerif's chess figures (U+2654 to U+265F).

usage: make_chess_font.py FREESANS FREESANSBOLD FREESERIF OUT.ttf
"""
import sys

import pyclipper
from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont

# Piece kinds in the game's order and the FreeSerif characters of the white
# pieces (the black ones follow 6 later).
KINDS = ["king", "queen", "rook", "bishop", "knight", "pawn"]
WHITE_FIGURE = {kind: 0x2654 + i for i, kind in enumerate(KINDS)}

# The diagram codes: (piece or None, colour, dark square) -> code byte.
DIAGRAM_CODES = {
    (None, None, False): 0x80, (None, None, True): 0xB7,
    ("king", "white", False): 0xB0, ("king", "white", True): 0xB2,
    ("queen", "white", False): 0xAA, ("queen", "white", True): 0xAC,
    ("rook", "white", False): 0xA4, ("rook", "white", True): 0xA6,
    ("bishop", "white", False): 0x9B, ("bishop", "white", True): 0xB8,
    ("knight", "white", False): 0x95, ("knight", "white", True): 0x96,
    ("pawn", "white", False): 0xFD, ("pawn", "white", True): 0xFF,
    ("king", "black", False): 0xB3, ("king", "black", True): 0xB4,
    ("queen", "black", False): 0xAD, ("queen", "black", True): 0xAF,
    ("rook", "black", False): 0xA7, ("rook", "black", True): 0xA8,
    ("bishop", "black", False): 0x9E, ("bishop", "black", True): 0xB9,
    ("knight", "black", False): 0x97, ("knight", "black", True): 0x98,
    ("pawn", "black", False): 0x9F, ("pawn", "black", True): 0x83,
}
# Figurine notation: king, queen, rook, bishop, knight (the pawn's figurine
# 0xFD is its light diagram cell).
FIGURINE_CODES = {"king": 0x8B, "queen": 0x89, "rook": 0x88, "bishop": 0x86, "knight": 0x87}

# Line metrics of the faces, in font units: the cell is one line high.
ASCENT = 900
DESCENT = 300
CELL = ASCENT + DESCENT
PIECE_BOX = CELL * 0.80          # the piece fits this square inside its cell
FIGURINE_HEIGHT = 760            # a little over the capital height (729)
FIGURINE_SIDE = 40               # side bearing of a figurine
HATCH_PERIOD = CELL / 9.0        # distance between two hatching lines
HATCH_WIDTH = HATCH_PERIOD * 0.42
HALO = CELL * 0.035              # hatching kept away from the piece
CURVE_STEPS = 12                 # segments of a flattened curve


def unicode_of(code):
    return ord(bytes([code]).decode("cp1252"))


class FlatPen(BasePen):
    """Collects a glyph's outline as polygons with integer points."""

    def __init__(self, glyph_set=None):
        super().__init__(glyph_set)
        self.polygons = []
        self.current = []

    def _point(self, pt):
        self.current.append((round(pt[0]), round(pt[1])))

    def _moveTo(self, pt):
        self.current = []
        self._point(pt)

    def _lineTo(self, pt):
        self._point(pt)

    def _curveToOne(self, p1, p2, p3):
        p0 = self._getCurrentPoint()
        for step in range(1, CURVE_STEPS + 1):
            t = step / CURVE_STEPS
            u = 1 - t
            self._point(tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                              for a, b, c, d in zip(p0, p1, p2, p3)))

    def _qCurveToOne(self, p1, p2):
        p0 = self._getCurrentPoint()
        for step in range(1, CURVE_STEPS + 1):
            t = step / CURVE_STEPS
            u = 1 - t
            self._point(tuple(u * u * a + 2 * u * t * b + t * t * c for a, b, c in zip(p0, p1, p2)))

    def _closePath(self):
        if len(self.current) > 2:
            self.polygons.append(self.current)
        self.current = []

    _endPath = _closePath


class Piece:
    """One FreeSerif chess figure, placed by a transformation."""

    def __init__(self, serif, code):
        self.glyph_set = serif.getGlyphSet()
        self.name = serif.getBestCmap()[code]
        bounds = BoundsPen(self.glyph_set)
        self.glyph_set[self.name].draw(bounds)
        self.bounds = bounds.bounds

    def placement(self, height, centre_x, bottom, width=None):
        """Scaled to the height (and no wider than the width), centred on
        centre_x, standing on bottom."""
        x0, y0, x1, y1 = self.bounds
        scale = height / (y1 - y0)
        if width is not None:
            scale = min(scale, width / (x1 - x0))
            bottom += (height - scale * (y1 - y0)) / 2
        return (scale, 0, 0, scale, centre_x - scale * (x0 + x1) / 2, bottom - scale * y0)

    def width(self, height):
        x0, y0, x1, y1 = self.bounds
        return (x1 - x0) * height / (y1 - y0)

    def draw(self, pen, transform):
        self.glyph_set[self.name].draw(TransformPen(pen, transform))

    def silhouette(self, transform):
        """The outer outline of the placed figure, its holes filled."""
        flat = FlatPen()
        self.draw(flat, transform)
        clipper = pyclipper.Pyclipper()
        clipper.AddPaths(flat.polygons, pyclipper.PT_SUBJECT, True)
        union = clipper.Execute(pyclipper.CT_UNION, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)
        return [polygon for polygon in union if pyclipper.Orientation(polygon)]


def square_polygon():
    return [(0, -DESCENT), (CELL, -DESCENT), (CELL, ASCENT), (0, ASCENT)]


def hatching(cut_away):
    """Diagonal lines over the cell, without the cut-away polygons."""
    stripes = []
    offset = -CELL
    while offset < CELL:
        x0 = offset
        stripes.append([(round(x0), -DESCENT), (round(x0 + HATCH_WIDTH), -DESCENT),
                        (round(x0 + HATCH_WIDTH + CELL), ASCENT), (round(x0 + CELL), ASCENT)])
        offset += HATCH_PERIOD
    clipper = pyclipper.Pyclipper()
    clipper.AddPaths(stripes, pyclipper.PT_SUBJECT, True)
    clipper.AddPath(square_polygon(), pyclipper.PT_CLIP, True)
    lines = clipper.Execute(pyclipper.CT_INTERSECTION, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)
    if not cut_away:
        return lines
    clipper = pyclipper.Pyclipper()
    clipper.AddPaths(lines, pyclipper.PT_SUBJECT, True)
    clipper.AddPaths(cut_away, pyclipper.PT_CLIP, True)
    return clipper.Execute(pyclipper.CT_DIFFERENCE, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)


def dilated(polygons, distance):
    offset = pyclipper.PyclipperOffset()
    offset.AddPaths(polygons, pyclipper.JT_ROUND, pyclipper.ET_CLOSEDPOLYGON)
    return offset.Execute(distance)


def draw_polygons(pen, polygons):
    # TrueType fills clockwise outlines; the clipper answers counter-clockwise ones.
    for polygon in polygons:
        points = list(reversed(polygon))
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()


def diagram_glyph(pieces, kind, colour, dark):
    pen = TTGlyphPen(None)
    cut_away = []
    if kind is not None:
        piece = pieces[(kind, colour)]
        bottom = -DESCENT + (CELL - PIECE_BOX) / 2
        transform = piece.placement(PIECE_BOX, CELL / 2, bottom, PIECE_BOX)
        piece.draw(pen, transform)
        if dark:
            cut_away = dilated(piece.silhouette(transform), HALO)
    if dark:
        draw_polygons(pen, hatching(cut_away))
    return pen.glyph(), CELL


def figurine_glyph(pieces, kind):
    piece = pieces[(kind, "white")]
    width = piece.width(FIGURINE_HEIGHT)
    pen = TTGlyphPen(None)
    piece.draw(pen, piece.placement(FIGURINE_HEIGHT, FIGURINE_SIDE + width / 2, 0))
    return pen.glyph(), round(width + 2 * FIGURINE_SIDE)


def chess_glyphs(serif):
    """(glyph name, glyph, advance, code bytes) of every chess glyph."""
    pieces = {}
    for kind, code in WHITE_FIGURE.items():
        pieces[(kind, "white")] = Piece(serif, code)
        pieces[(kind, "black")] = Piece(serif, code + 6)
    glyphs = []
    for (kind, colour, dark), code in DIAGRAM_CODES.items():
        name = "chess.%s.%s.%s" % (kind or "empty", colour or "none", "dark" if dark else "light")
        glyph, advance = diagram_glyph(pieces, kind, colour, dark)
        glyphs.append((name, glyph, advance, [code]))
    for kind, code in FIGURINE_CODES.items():
        glyph, advance = figurine_glyph(pieces, kind)
        glyphs.append(("chess.figurine.%s" % kind, glyph, advance, [code]))
    return glyphs


def add_glyphs(font, glyphs):
    order = list(font.getGlyphOrder())
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    mapping = {}
    for name, glyph, advance, codes in glyphs:
        order.append(name)
        glyf.glyphs[name] = glyph
        glyph.recalcBounds(glyf)
        hmtx[name] = (advance, getattr(glyph, "xMin", 0))
        for code in codes:
            mapping[unicode_of(code)] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap.update(mapping)
            if table.format == 4:
                table.cmap = {u: n for u, n in table.cmap.items() if u <= 0xFFFF}
    # The figures keep their own characters as well.
    for table in font["cmap"].tables:
        if table.isUnicode():
            for (kind, colour, dark), code in DIAGRAM_CODES.items():
                if kind is not None and not dark:
                    table.cmap[WHITE_FIGURE[kind] + (6 if colour == "black" else 0)] = \
                        "chess.%s.%s.light" % (kind, colour)


def set_names(font, style, weight):
    name = font["name"]
    kept = {0, 13, 14}  # copyright and licence of the outlines
    name.names = [record for record in name.names if record.nameID in kept]
    full = "Quorvin" if style == "Regular" else "Quorvin " + style
    for name_id, text in [(1, "Quorvin"), (2, style), (3, "Quorvin %s 1.0" % style), (4, full),
                          (5, "Version 1.0"), (6, "Quorvin-" + style)]:
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    bold = style == "Bold"
    os2.fsSelection = (os2.fsSelection & ~0x61) | (0x20 if bold else 0x40)
    font["head"].macStyle = 1 if bold else 0


def set_metrics(font):
    hhea = font["hhea"]
    hhea.ascent, hhea.descent, hhea.lineGap = ASCENT, -DESCENT, 0
    os2 = font["OS/2"]
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ASCENT, -DESCENT, 0
    os2.usWinAscent, os2.usWinDescent = ASCENT, DESCENT


def build_face(path, serif, style, weight):
    font = TTFont(path)
    for table in ("FFTM", "hdmx", "LTSH", "VDMX"):
        if table in font:
            del font[table]
    add_glyphs(font, chess_glyphs(serif))
    set_metrics(font)
    set_names(font, style, weight)
    return font


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    sans, sans_bold, serif_path, out = argv[1:]
    serif = TTFont(serif_path)
    collection = TTCollection()
    collection.fonts = [build_face(sans, serif, "Regular", 400), build_face(sans_bold, serif, "Bold", 700)]
    collection.save(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
