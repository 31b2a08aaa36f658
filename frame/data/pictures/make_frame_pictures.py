#!/usr/bin/python3
"""Draws the frame's pictures as 24-bit bitmaps: the about box's pictures
and divider, and the game-details dialog's odds board with its pieces.

Pictures (190 x 232, the box's left column above its buttons): scenes of
our own piece drawings (board/data/sets/pieces/*.svg, rendered with
rsvg-convert) standing on a board seen in perspective under an evening
sky, each scene its own colours; and the five staff photos of the hidden
mode ("STAFF1.BMP" ... "STAFF5.BMP"), a piece framed as a portrait.

Module pictures (OUT_MODULE): the divider (8 x 410, "about_divider.bmp"),
the gilded bar drawn at both edges of the about box's text panel; the small
board of the game-details dialog and the visual thinking window
("bestlineboard.bmp", 155 x 155: eight squares of 19 pixels from (2, 2)
inside a bevelled frame, so that a piece placed at (3, 3) and every 19
pixels stands in the middle of its square) and its twelve pieces ("wk.bmp"
... "bp.bmp", 17 x 17, keyed with magenta around, their edges blended with
the squares' mid-tone); and the visual thinking window's turn lights
("vt_turnlight_white.bmp", "vt_turnlight_black.bmp" and their "vt_flip_"
forms for a turned board, 14 x 82): a rail beside the board with a lamp at
each end, lit on the side of the player to move.

usage: make_frame_pictures.py OUT_ABOUT_PICTURES OUT_MODULE PIECE_SVG_FOLDER
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

from piece_drawing import gradient, render_piece

WIDTH, HEIGHT = 190, 232
DIVIDER = (8, 410)

# name: sky top, sky bottom, light square, dark square, pieces (kind, colour, size, x centre, foot y)
SCENES = {
    "ROI.BMP": ((20, 24, 60), (196, 120, 90), (232, 214, 180), (120, 80, 50),
                [("king", "white", 118, 80, 196), ("queen", "black", 92, 140, 206)]),
    "CAVALIER.BMP": ((14, 40, 70), (110, 170, 190), (220, 226, 230), (70, 90, 110),
                     [("knight", "black", 126, 98, 204), ("pawn", "white", 50, 40, 214)]),
    "TOUR.BMP": ((50, 20, 50), (230, 160, 110), (236, 220, 190), (140, 92, 52),
                 [("rook", "white", 104, 62, 200), ("rook", "black", 104, 132, 200)]),
    "FOU.BMP": ((10, 30, 30), (120, 180, 140), (238, 238, 210), (118, 150, 86),
                [("bishop", "white", 112, 70, 202), ("bishop", "black", 88, 146, 210)]),
    "PIONS.BMP": ((30, 30, 40), (170, 150, 190), (228, 230, 233), (108, 112, 120),
                  [("pawn", "black", 54, 30, 178), ("pawn", "white", 60, 72, 188), ("pawn", "black", 66, 118, 198),
                   ("pawn", "white", 72, 164, 210)]),
    "DAME.BMP": ((60, 14, 24), (230, 190, 120), (240, 224, 196), (150, 70, 60),
                 [("queen", "white", 128, 95, 206)]),
}
# The staff photos: a piece each on a portrait's oval, in the hidden mode.
STAFF = [("STAFF1.BMP", "king", (40, 60, 110)), ("STAFF2.BMP", "queen", (110, 40, 60)),
         ("STAFF3.BMP", "knight", (40, 100, 70)), ("STAFF4.BMP", "bishop", (100, 80, 30)),
         ("STAFF5.BMP", "rook", (70, 70, 80))]



def floor(image, horizon, light, dark):
    """A chessboard seen from above its near edge, running to the horizon."""
    draw = ImageDraw.Draw(image)
    rows, files = 6, 8
    depth = HEIGHT - horizon
    # Rows shrink towards the horizon; the board is wider than the picture.
    edges = [horizon + depth * (1 - (1 - r / rows) ** 1.6) for r in range(rows + 1)]
    for r in range(rows):
        y0, y1 = edges[r], edges[r + 1]
        scale0, scale1 = 0.45 + 0.55 * (y0 - horizon) / depth, 0.45 + 0.55 * (y1 - horizon) / depth
        for f in range(files):
            def x(edge, scale):
                return WIDTH / 2 + (edge - files / 2) * 44 * scale
            colour = light if (r + f) % 2 == 0 else dark
            draw.polygon([(x(f, scale0), y0), (x(f + 1, scale0), y0), (x(f + 1, scale1), y1), (x(f, scale1), y1)],
                         fill=colour)
    # A little haze at the horizon.
    haze = Image.new("L", image.size, 0)
    ImageDraw.Draw(haze).rectangle([0, horizon, WIDTH, horizon + 10], fill=90)
    haze = haze.filter(ImageFilter.GaussianBlur(6))
    image.paste(Image.new("RGB", image.size, (240, 236, 230)), (0, 0), haze)


def stand(image, piece, x_centre, foot_y):
    width, height = piece.size
    left, top = int(x_centre - width / 2), int(foot_y - height * 0.9)
    shadow = Image.new("L", image.size, 0)
    ImageDraw.Draw(shadow).ellipse([left + width * 0.18, foot_y - 6, left + width * 0.9, foot_y + 5], fill=150)
    shadow = shadow.filter(ImageFilter.GaussianBlur(3))
    image.paste(Image.new("RGB", image.size, (20, 16, 12)), (0, 0), shadow)
    image.paste(piece, (left, top), piece)


def frame(image):
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, WIDTH - 1, HEIGHT - 1], outline=(60, 44, 20))
    draw.rectangle([1, 1, WIDTH - 2, HEIGHT - 2], outline=(214, 178, 96))


def scene(folder, sky_top, sky_bottom, light, dark, pieces):
    image = gradient((WIDTH, HEIGHT), sky_top, sky_bottom)
    floor(image, 150, light, dark)
    for kind, colour, size, x_centre, foot_y in pieces:
        stand(image, render_piece(folder, kind, colour, size), x_centre, foot_y)
    frame(image)
    return image


def staff_photo(folder, kind, tone):
    image = gradient((WIDTH, HEIGHT), tuple(min(255, c + 60) for c in tone), tone)
    draw = ImageDraw.Draw(image)
    draw.ellipse([22, 26, WIDTH - 22, HEIGHT - 26], fill=(236, 226, 204), outline=(214, 178, 96), width=4)
    piece = render_piece(folder, kind, "white", 130)
    image.paste(piece, ((WIDTH - 130) // 2, (HEIGHT - 130) // 2), piece)
    frame(image)
    return image


def divider():
    width, height = DIVIDER
    image = Image.new("RGB", DIVIDER)
    shades = [(60, 44, 20), (150, 112, 48), (214, 178, 96), (246, 222, 150), (214, 178, 96), (170, 130, 60),
              (110, 80, 34), (60, 44, 20)]
    draw = ImageDraw.Draw(image)
    for x, colour in enumerate(shades[:width]):
        draw.line([(x, 0), (x, height)], fill=colour)
    return image


ODDS_SQUARE, ODDS_FRAME, ODDS_SIDE, ODDS_PIECE = 19, 2, 155, 17
ODDS_LIGHT, ODDS_DARK, ODDS_EDGE = (236, 220, 186), (176, 130, 88), (92, 60, 34)
ODDS_BEVEL = (150, 108, 66)
KEY = (255, 0, 255)
PIECE_NAMES = {"k": "king", "q": "queen", "r": "rook", "b": "bishop", "n": "knight", "p": "pawn"}


def odds_board():
    """The squares from (2, 2) to (153, 153): a dark outline all round and a
    lighter bevel inside it on the top and left."""
    side = ODDS_SIDE
    image = Image.new("RGB", (side, side), ODDS_EDGE)
    draw = ImageDraw.Draw(image)
    draw.line([(1, 1), (side - 2, 1)], fill=ODDS_BEVEL)
    draw.line([(1, 1), (1, side - 2)], fill=ODDS_BEVEL)
    for row in range(8):
        for file in range(8):
            left, top = ODDS_FRAME + file * ODDS_SQUARE, ODDS_FRAME + row * ODDS_SQUARE
            colour = ODDS_LIGHT if (row + file) % 2 == 0 else ODDS_DARK
            draw.rectangle([left, top, left + ODDS_SQUARE - 1, top + ODDS_SQUARE - 1], fill=colour)
    return image


def odds_piece(folder, kind, colour):
    """The piece at the square's size: the key where it covers under 1/8,
    else its colour over the mid-tone of the two squares."""
    piece = render_piece(folder, kind, colour, ODDS_PIECE)
    mid = tuple((a + b) // 2 for a, b in zip(ODDS_LIGHT, ODDS_DARK))
    image = Image.new("RGB", piece.size, KEY)
    for y in range(piece.height):
        for x in range(piece.width):
            r, g, b, a = piece.getpixel((x, y))
            if a < 32:
                continue
            t = a / 255
            image.putpixel((x, y), tuple(int(c * t + m * (1 - t)) for c, m in zip((r, g, b), mid)))
    return image


LIGHT_SIZE = (14, 82)
LAMP_CENTRES = (12, 69)  # the top lamp, the bottom lamp
LAMP_RADIUS = 5
LAMP_LIT, LAMP_GLOW, LAMP_OFF = (255, 214, 92), (255, 246, 200), (58, 38, 22)


def turn_light(lit_top):
    """The rail beside the board's right edge: the board's frame colour with
    a bevel, a lamp at each end; the lamp on the side to move glows."""
    width, height = LIGHT_SIZE
    image = Image.new("RGB", LIGHT_SIZE, ODDS_EDGE)
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, width - 1, height - 1], outline=(60, 38, 20))
    draw.line([(1, 1), (width - 2, 1)], fill=ODDS_BEVEL)
    draw.line([(1, 1), (1, height - 2)], fill=ODDS_BEVEL)
    draw.line([(width // 2, LAMP_CENTRES[0] + LAMP_RADIUS + 3), (width // 2, LAMP_CENTRES[1] - LAMP_RADIUS - 3)],
              fill=(70, 46, 26), width=2)
    cx = width / 2 - 0.5
    for index, cy in enumerate(LAMP_CENTRES):
        lit = (index == 0) == lit_top
        box = [cx - LAMP_RADIUS, cy - LAMP_RADIUS, cx + LAMP_RADIUS, cy + LAMP_RADIUS]
        draw.ellipse([box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1], fill=(40, 26, 14))
        draw.ellipse(box, fill=LAMP_LIT if lit else LAMP_OFF)
        if lit:
            draw.ellipse([cx - 2.5, cy - 3.5, cx + 0.5, cy - 0.5], fill=LAMP_GLOW)
    return image


# name: whether the top lamp is lit. On an unturned board white plays up
# from the bottom; on a turned board from the top.
TURN_LIGHTS = {"vt_turnlight_white": False, "vt_turnlight_black": True,
               "vt_flip_turnlight_white": True, "vt_flip_turnlight_black": False}

MARKER_SIDE = 9


def variation_marker(colour):
    """The move list's sign of a move with alternatives: a small triangle
    pointing right on the list's white, in the colour of the move's text."""
    image = Image.new("RGB", (MARKER_SIDE, MARKER_SIDE), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    draw.polygon([(1, 1), (MARKER_SIDE - 2, MARKER_SIDE // 2), (1, MARKER_SIDE - 2)], fill=colour)
    return image


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    pictures, module, folder = argv[1:]
    os.makedirs(pictures, exist_ok=True)
    os.makedirs(module, exist_ok=True)
    for name, (sky_top, sky_bottom, light, dark, pieces) in SCENES.items():
        scene(folder, sky_top, sky_bottom, light, dark, pieces).save(os.path.join(pictures, name), format="BMP")
    for name, kind, tone in STAFF:
        staff_photo(folder, kind, tone).save(os.path.join(pictures, name), format="BMP")
    divider().save(os.path.join(module, "about_divider.bmp"), format="BMP")
    odds_board().save(os.path.join(module, "bestlineboard.bmp"), format="BMP")
    variation_marker((36, 78, 140)).save(os.path.join(module, "LBCMBUP.bmp"), format="BMP")
    variation_marker((114, 118, 120)).save(os.path.join(module, "LBCMBDN.bmp"), format="BMP")
    for name, lit_top in TURN_LIGHTS.items():
        turn_light(lit_top).save(os.path.join(module, name + ".bmp"), format="BMP")
    for letter, kind in PIECE_NAMES.items():
        for prefix, colour in (("w", "white"), ("b", "black")):
            odds_piece(folder, kind, colour).save(os.path.join(module, prefix + letter + ".bmp"), format="BMP")


if __name__ == "__main__":
    main(sys.argv)
