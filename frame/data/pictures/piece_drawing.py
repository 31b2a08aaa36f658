"""What the frame's picture scripts share: our piece drawings
(board/data/sets/pieces/*.svg) rendered with rsvg-convert, black pieces made
from the white drawings by exchanging their colours, and vertical
gradients."""
import io
import os
import subprocess

from PIL import Image, ImageDraw

BLACK_COLOURS = {"#fffbf0": "#4a4540", "#f3e9d2": "#2e2a27", "#d9c8a4": "#1a1816", "#141210": "#080706"}
BLACK_LINES = {".detail { fill: none; stroke: #141210;": ".detail { fill: none; stroke: #e4dac4;",
               ".dot { fill: #141210;": ".dot { fill: #e4dac4;"}


def piece_svg(folder, kind, colour):
    with open(os.path.join(folder, kind + ".svg"), encoding="utf-8") as source:
        svg = source.read()
    if colour == "black":
        for white, black in list(BLACK_LINES.items()) + list(BLACK_COLOURS.items()):
            if white not in svg:
                raise ValueError("%s.svg lacks %s" % (kind, white))
            svg = svg.replace(white, black)
    return svg


def render_piece(folder, kind, colour, size):
    png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size)],
                         input=piece_svg(folder, kind, colour).encode("utf-8"),
                         stdout=subprocess.PIPE, check=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA")


def gradient(size, top, bottom):
    width, height = size
    image = Image.new("RGB", size)
    draw = ImageDraw.Draw(image)
    for y in range(height):
        t = y / max(1, height - 1)
        draw.line([(0, y), (width, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return image
