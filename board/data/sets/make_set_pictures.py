#!/usr/bin/python3
"""Draws the pictures of the built-in 2D chess sets as 24-bit bitmaps.

Boards (walnut, slate, tournament green) in three sizes: squares of 80, 60
and 44 pixels inside a frame, and the black and white metal board of the
default layouts in the small size only; their file and rank coordinates and their four
turn lights, antialiased against the frame colour and keyed with magenta
(0xFF00FF) around; 140 x 140 previews.

Pieces: our own drawings in pieces/*.svg rendered with rsvg-convert
("Staunton", each drawn white and recoloured for black), and
FreeSerif's chess figures ("Figurines", and the black and white figurines
of the default layouts on the metal board's tone), in the flat template of the 2D
renderer: six cells across (pawn, rook, knight, bishop, queen, king), white
above black, one-pixel separators. Pixels under 1/8 coverage are the key;
the others are blended with the mid-tone of the set's preferred board, so no
fringe shows on it.

usage: make_set_pictures.py OUT PIECE_SVG_FOLDER FREESERIF FREESANSBOLD
"""
import io
import os
import subprocess
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

KEY = (255, 0, 255)
SIZES = {"l": (80, 40), "s": (60, 30), "m": (44, 24)}  # square, frame
PREVIEW = 140

# name: light square, dark square, frame, frame edge, ink of the coordinates, grain
BOARDS = {
    "noyer": ((222, 188, 140), (140, 92, 52), (92, 56, 30), (58, 34, 18), (240, 222, 190), 0.10),
    "ardoise": ((176, 186, 192), (84, 96, 106), (48, 54, 60), (24, 28, 32), (220, 228, 232), 0.06),
    "tournoi": ((238, 238, 210), (118, 150, 86), (40, 72, 44), (20, 40, 24), (238, 238, 210), 0.0),
    "metal": ((228, 230, 233), (108, 112, 120), (70, 74, 80), (38, 40, 44), (236, 238, 240), 0.03),
}
# The seed of each board's grain, so that a board's picture stays the same
# when boards are added.
GRAIN_SEEDS = {"ardoise": 7, "noyer": 8, "tournoi": 9, "metal": 10}
# The sizes drawn of each board and piece set ("l", "s", "m"); all when not named.
ONLY_SIZES = {"metal": "s", "noiresblanches": "s"}
KINDS = ["Pawn", "Rook", "Knight", "Bishop", "Queen", "King"]  # template order
SERIF_FIGURES = {"King": 0x2654, "Queen": 0x2655, "Rook": 0x2656, "Bishop": 0x2657, "Knight": 0x2658, "Pawn": 0x2659}
# piece set: (source, board whose mid-tone edges blend with)
PIECE_SETS = {"staunton": ("svg", "noyer"), "figurines": ("serif", "ardoise"), "noiresblanches": ("serif", "metal")}
# The piece drawings are white: ivory shaded to the right, dark outline and
# lines. Black pieces are near-black with light inner lines, so they read on
# dark squares.
BLACK_COLOURS = {"#fffbf0": "#4a4540", "#f3e9d2": "#2e2a27", "#d9c8a4": "#1a1816",
                 "#141210": "#080706"}
BLACK_LINES = {".detail { fill: none; stroke: #141210;": ".detail { fill: none; stroke: #e4dac4;",
               ".dot { fill: #141210;": ".dot { fill: #e4dac4;"}


def save(image, folder, name):
    image.convert("RGB").save(os.path.join(folder, name), format="BMP")


def grain(size, strength, seed):
    """A soft wood or stone grain: 1 +- strength."""
    if strength == 0:
        return np.ones((size, size))
    rng = np.random.default_rng(seed)
    y = np.arange(size)[:, None] / size
    x = np.arange(size)[None, :] / size
    phase = rng.uniform(0, 6.28)
    waves = np.sin((y * 23 + np.sin(x * 5 + phase) * 1.5) * 6.28) * 0.5
    waves += rng.normal(0, 0.35, (size, size)).cumsum(axis=1) / np.sqrt(size) * 0.4
    return 1 + strength * np.tanh(waves)


def board_picture(style, square, frame):
    light, dark, frame_colour, edge, _, strength = BOARDS[style]
    side = 8 * square + 2 * frame
    pixels = np.zeros((side, side, 3))
    pixels[:, :] = frame_colour
    texture = grain(side, strength, GRAIN_SEEDS[style])
    for row in range(8):
        for file in range(8):
            colour = light if (row + file) % 2 == 0 else dark
            top, left = frame + row * square, frame + file * square
            pixels[top:top + square, left:left + square] = colour
    pixels *= texture[:, :, None]
    image = Image.fromarray(np.clip(pixels, 0, 255).astype(np.uint8))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, side - 1, side - 1], outline=edge, width=max(2, frame // 12))
    draw.rectangle([frame - 2, frame - 2, side - frame + 1, side - frame + 1], outline=edge, width=2)
    return image


def keyed(mask, ink, background):
    """Ink on the key colour, its edges blended with the background colour."""
    alpha = np.asarray(mask, dtype=np.float64)[:, :, None] / 255.0
    colour = alpha * np.array(ink) + (1 - alpha) * np.array(background)
    colour[alpha[:, :, 0] < 1 / 8] = KEY
    return Image.fromarray(np.clip(colour, 0, 255).astype(np.uint8))


def coordinates(style, square, frame, font_path, reverse):
    _, _, frame_colour, _, ink, _ = BOARDS[style]
    font = ImageFont.truetype(font_path, max(10, frame * 11 // 20))
    files = "abcdefgh"[::-1] if reverse else "abcdefgh"
    ranks = "12345678" if reverse else "87654321"
    pictures = []
    for labels, horizontal in ((files, True), (ranks, False)):
        size = (8 * square, frame) if horizontal else (frame, 8 * square)
        mask = Image.new("L", size, 0)
        draw = ImageDraw.Draw(mask)
        for i, label in enumerate(labels):
            centre = (square * i + square / 2, frame / 2) if horizontal else (frame / 2, square * i + square / 2)
            draw.text(centre, label, fill=255, font=font, anchor="mm")
        pictures.append(keyed(mask, ink, frame_colour))
    return pictures  # files, ranks


def turn_lights(style, square, frame):
    """Index: (side to move is black) + 2 * (black at the bottom)."""
    _, _, frame_colour, edge, _, _ = BOARDS[style]
    pictures = []
    for index in range(4):
        black_to_move, black_below = index & 1, index >> 1
        at_bottom = black_to_move == black_below
        size = (frame, 8 * square)
        scale = 4
        mask = Image.new("L", (size[0] * scale, size[1] * scale), 0)
        ring = Image.new("L", mask.size, 0)
        radius = frame * 0.3 * scale
        cx = size[0] * scale / 2
        cy = (size[1] - square / 2) * scale if at_bottom else square / 2 * scale
        ImageDraw.Draw(ring).ellipse([cx - radius, cy - radius, cx + radius, cy + radius], fill=255)
        inner = radius * 0.78
        ImageDraw.Draw(mask).ellipse([cx - inner, cy - inner, cx + inner, cy + inner], fill=255)
        ring = ring.resize(size, Image.LANCZOS)
        mask = mask.resize(size, Image.LANCZOS)
        lamp = (250, 250, 246) if not black_to_move else (16, 16, 16)
        outline = keyed(ring, edge, frame_colour)
        face = np.asarray(keyed(mask, lamp, edge)).copy()
        combined = np.asarray(outline).copy()
        inside = np.asarray(mask) >= 32
        combined[inside] = face[inside]
        pictures.append(Image.fromarray(combined))
    return pictures


def mid_tone(style):
    light, dark = BOARDS[style][0], BOARDS[style][1]
    return tuple((a + b) // 2 for a, b in zip(light, dark))


def piece_svg(folder, kind, colour):
    with open(os.path.join(folder, kind.lower() + ".svg"), encoding="utf-8") as source:
        svg = source.read()
    if colour == "Black":
        for white, black in list(BLACK_LINES.items()) + list(BLACK_COLOURS.items()):
            if white not in svg:
                raise ValueError("%s.svg lacks %s" % (kind.lower(), white))
            svg = svg.replace(white, black)
    return svg


def render_svg(svg, size):
    png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size)], input=svg.encode("utf-8"),
                         stdout=subprocess.PIPE, check=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA")


def render_figure(font_path, kind, colour, size):
    """FreeSerif's figure: the outline figure filled white for white, the
    solid figure for black."""
    font = ImageFont.truetype(font_path, int(size * 0.86))
    scale = 1
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    white, black = chr(SERIF_FIGURES[kind]), chr(SERIF_FIGURES[kind] + 6)
    centre = (size / 2, size * 0.54)
    if colour == "White":
        draw.text(centre, black, fill=(255, 255, 255, 255), font=font, anchor="mm")
        draw.text(centre, white, fill=(0, 0, 0, 255), font=font, anchor="mm")
    else:
        draw.text(centre, black, fill=(0, 0, 0, 255), font=font, anchor="mm")
    del scale
    return image


def piece_template(source, svg_folder, serif, cell, background):
    width, height = 6 * cell + 7, 2 * cell + 3
    template = np.zeros((height, width, 3), dtype=np.uint8)
    template[:, :] = KEY
    for row, colour in enumerate(("White", "Black")):
        for slot, kind in enumerate(KINDS):
            if source == "svg":
                piece = render_svg(piece_svg(svg_folder, kind, colour), cell)
            else:
                piece = render_figure(serif, kind, colour, cell)
            rgba = np.asarray(piece, dtype=np.float64)
            alpha = rgba[:, :, 3:4] / 255.0
            colour_pixels = rgba[:, :, :3] * alpha + np.array(background) * (1 - alpha)
            colour_pixels[alpha[:, :, 0] < 1 / 8] = KEY
            x, y = slot * (cell + 1) + 1, row * (cell + 1) + 1
            template[y:y + cell, x:x + cell] = np.clip(colour_pixels, 0, 255).astype(np.uint8)
    return Image.fromarray(template)


def piece_preview(source, svg_folder, serif, style):
    light, dark = BOARDS[style][0], BOARDS[style][1]
    image = Image.new("RGB", (PREVIEW, PREVIEW), light)
    draw = ImageDraw.Draw(image)
    half = PREVIEW // 2
    for i, (x, y) in enumerate(((0, 0), (half, 0), (0, half), (half, half))):
        draw.rectangle([x, y, x + half - 1, y + half - 1], fill=light if i in (0, 3) else dark)
    for (x, y), (colour, kind) in zip(((0, 0), (half, 0), (0, half), (half, half)),
                                      (("Black", "King"), ("Black", "Knight"), ("White", "Queen"), ("White", "Rook"))):
        if source == "svg":
            piece = render_svg(piece_svg(svg_folder, kind, colour), half)
        else:
            piece = render_figure(serif, kind, colour, half)
        image.paste(piece, (x, y), piece)
    return image


def sizes_of(name):
    return {size: cell for size, cell in SIZES.items() if size in ONLY_SIZES.get(name, "lsm")}


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    out, svg_folder, serif, sans_bold = argv[1:]
    os.makedirs(out, exist_ok=True)
    for style in BOARDS:
        for size, (square, frame) in sizes_of(style).items():
            stem = "%s_%s" % (style[:3], size)
            board = board_picture(style, square, frame)
            save(board, out, "b_%s.bmp" % stem)
            save(board.resize((PREVIEW, PREVIEW), Image.LANCZOS), out, "bp_%s.bmp" % stem)
            files, ranks = coordinates(style, square, frame, sans_bold, False)
            files_reversed, ranks_reversed = coordinates(style, square, frame, sans_bold, True)
            for kind, picture in zip("fgrs", (files, files_reversed, ranks, ranks_reversed)):
                save(picture, out, "bc_%s_%s.bmp" % (stem, kind))
            for index, light in enumerate(turn_lights(style, square, frame)):
                save(light, out, "bt_%s_%d.bmp" % (stem, index))
    for name, (source, style) in PIECE_SETS.items():
        for size, (square, _) in sizes_of(name).items():
            save(piece_template(source, svg_folder, serif, square, mid_tone(style)), out,
                 "p_%s_%s.bmp" % (name[:3], size))
        save(piece_preview(source, svg_folder, serif, style), out, "pp_%s.bmp" % name[:3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
