#!/usr/bin/python3
"""Draws the navigation bar's pictures as 24-bit bitmaps and writes the
resource scripts that name them.

The bar's background ("NAVBAR", 72 x 482, for the 256-colour library) is a
dark wood-panelled column; "SHORTCUT_TILE" (32 x 32) the pale chequered
background of the room shortcut tiles. Each of the eight room buttons gets five state
pictures numbered from its control id (normal, pushed or checked, disabled,
focused, hot): a panel of the button's height with one of our piece
drawings (board/data/sets/pieces/*.svg, rendered with rsvg-convert) and the
room's name below it.

Writes OUT/navigation_buttons.rc (for the GUI resource module, where the
bitmap buttons find their pictures) and OUT/navigation_library.rc (for the
256-colour library), with their bitmaps beside them.

usage: make_navigation_pictures.py OUT PIECE_SVG_FOLDER FONT_FILE
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

from piece_drawing import gradient, render_piece

WIDTH = 72
BAR_HEIGHT = 482
# control id, name, piece, piece colour, top, height (the bar's button table)
BUTTONS = [
    (21595, "Accueil", "king", "white", 0, 61),
    (21565, "Partie", "knight", "white", 62, 52),
    (21555, "Classe", "bishop", "white", 118, 57),
    (21580, "Tournoi", "rook", "white", 176, 62),
    (21570, "Livres", "queen", "white", 239, 61),
    (21550, "Enfants", "pawn", "white", 301, 61),
    (21560, "Base", "rook", "black", 363, 55),
    (21575, "En ligne", "knight", "black", 419, 63),
]
# state: panel top, panel bottom, edge, text colour, piece shift
STATES = [
    ((70, 56, 40), (40, 30, 22), (120, 96, 64), (236, 222, 190), 0),      # normal
    ((214, 178, 96), (150, 112, 48), (246, 222, 150), (40, 28, 12), 1),   # pushed / checked
    ((86, 80, 74), (66, 62, 58), (104, 98, 92), (140, 134, 126), 0),      # disabled
    ((70, 56, 40), (40, 30, 22), (246, 222, 150), (236, 222, 190), 0),    # focused
    ((104, 84, 58), (64, 48, 34), (200, 166, 100), (255, 244, 214), 0),   # hot
]



def background():
    image = gradient((WIDTH, BAR_HEIGHT), (52, 40, 28), (24, 18, 13))
    draw = ImageDraw.Draw(image)
    # Fine vertical grain and a gilded rule at the right edge.
    for x in range(0, WIDTH, 6):
        draw.line([(x, 0), (x, BAR_HEIGHT)], fill=(58, 45, 32))
    draw.line([(WIDTH - 2, 0), (WIDTH - 2, BAR_HEIGHT)], fill=(150, 112, 48))
    draw.line([(WIDTH - 1, 0), (WIDTH - 1, BAR_HEIGHT)], fill=(60, 44, 20))
    return image


def shortcut_tile():
    """A 32 x 32 tile of pale parchment with a faint chequer."""
    image = Image.new("RGB", (32, 32), (236, 228, 208))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, 15, 15], fill=(228, 218, 194))
    draw.rectangle([16, 16, 31, 31], fill=(228, 218, 194))
    return image


def button(folder, font, name, kind, colour, height, state):
    top, bottom, edge, ink, shift = STATES[state]
    image = gradient((WIDTH, height), top, bottom)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([1, 1, WIDTH - 3, height - 2], radius=6, outline=edge, width=2)
    size = height - 20
    piece = render_piece(folder, kind, colour, size)
    if state == 2:
        grey = piece.convert("LA").convert("RGBA")
        grey.putalpha(piece.getchannel("A").point(lambda a: a // 2))
        piece = grey
    image.paste(piece, ((WIDTH - size) // 2 + shift, 2 + shift), piece)
    text_width = draw.textlength(name, font=font)
    draw.text(((WIDTH - text_width) / 2 + shift, height - 15 + shift), name, font=font, fill=ink)
    return image


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    out, pieces, font_file = argv[1], argv[2], argv[3]
    os.makedirs(out, exist_ok=True)
    font = ImageFont.truetype(font_file, 10)
    background().save(os.path.join(out, "navbar.bmp"))
    with open(os.path.join(out, "navigation_library.rc"), "w", encoding="utf-8") as script:
        script.write("// The navigation bar's background and the shortcut tiles' background.\n"
                     "NAVBAR BITMAP \"navbar.bmp\"\nSHORTCUT_TILE BITMAP \"shortcut_tile.bmp\"\n")
    shortcut_tile().save(os.path.join(out, "shortcut_tile.bmp"))
    lines = ["// The navigation bar's room buttons: five state pictures each, numbered",
             "// from the button's control id."]
    for control, name, kind, colour, _, height in BUTTONS:
        for state in range(len(STATES)):
            file = "nav_%d.bmp" % (control + state)
            button(pieces, font, name, kind, colour, height, state).save(os.path.join(out, file))
            lines.append("%d BITMAP \"%s\"" % (control + state, file))
    with open(os.path.join(out, "navigation_buttons.rc"), "w", encoding="utf-8") as script:
        script.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
