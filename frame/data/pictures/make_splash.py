#!/usr/bin/python3
"""Draws the splash picture ("splash.bmp", 480 x 320, 24-bit) from
splash.svg, rendered with rsvg-convert, with a white king and a black
knight of our piece drawings standing on its board.

usage: make_splash.py SPLASH_SVG PIECE_SVG_FOLDER OUT_BMP
"""
import io
import subprocess
import sys

from PIL import Image

from piece_drawing import render_piece

# kind, colour, size, x centre, foot y
PIECES = [("king", "white", 150, 150, 300), ("knight", "black", 132, 330, 298)]


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    svg, folder, out = argv[1:]
    png = subprocess.run(["rsvg-convert", svg], stdout=subprocess.PIPE, check=True).stdout
    picture = Image.open(io.BytesIO(png)).convert("RGBA")
    for kind, colour, size, centre, foot in PIECES:
        piece = render_piece(folder, kind, colour, size)
        picture.alpha_composite(piece, (centre - size // 2, foot - size))
    picture.convert("RGB").save(out, format="BMP")


if __name__ == "__main__":
    main(sys.argv)
