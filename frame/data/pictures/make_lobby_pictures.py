#!/usr/bin/python3
"""Draws the lobby's three backgrounds as 24-bit bitmaps and writes the
lobby's three dialog templates that stand their buttons on them.

The lobby is a full-window dialog: a walnut hall with a gilded frame, the
game's name, and one card per room (our piece drawings from
board/data/sets/pieces/*.svg, rendered with rsvg-convert), the last card the
player's: change player and quit. Each card's button lies on the card's
lower band; the templates are written from the same card table, so the
buttons and the cards agree at every size.

| template | background               | size (pixels) |
| 144      | LOBBY_BACKGROUND_TINY    | 760 x 500     |
| 111      | LOBBY_BACKGROUND_SMALL   | 960 x 680     |
| 112      | LOBBY_BACKGROUND_LARGE   | 1200 x 880    |

Writes OUT/lobby_library.rc (for the 256-colour library) and
OUT/lobby_dialogs.rc (for the main module), with the bitmaps beside them.

usage: make_lobby_pictures.py OUT PIECE_SVG_FOLDER SERIF_BOLD_FONT SANS_FONT
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

from piece_drawing import gradient, render_piece

# The base units of the dialogs' font ("Quorvin", 8 points) in the
# program: a dialog unit is 6/4 pixels across and 14/8 pixels down.
UNIT_X = 6 / 4
UNIT_Y = 14 / 8

# template, resource name, file, size, command ids (game, kids, class,
# library, database, tournament, online, log in, quit)
FAMILIES = [
    (144, "LOBBY_BACKGROUND_TINY", "lobby_tiny.bmp", (760, 500),
     [21475, 21485, 21470, 21490, 21495, 21480, 21500, 21630, 21635]),
    (111, "LOBBY_BACKGROUND_SMALL", "lobby_small.bmp", (960, 680),
     [21510, 21520, 21515, 21535, 21530, 21525, 21545, 21640, 21645]),
    (112, "LOBBY_BACKGROUND_LARGE", "lobby_large.bmp", (1200, 880),
     [21810, 21820, 21815, 21835, 21830, 21825, 21845, 21840, 21850]),
]
# caption, English, piece, piece colour, card tint (top, bottom)
ROOMS = [
    ("Salle de jeu", "Game room", "knight", "white", ((96, 62, 36), (58, 36, 22))),
    ("Salle des enfants", "Kids room", "pawn", "white", ((104, 70, 30), (62, 40, 18))),
    ("Salle de classe", "Classroom", "bishop", "white", ((70, 76, 44), (40, 46, 26))),
    ("Bibliothèque", "Library", "queen", "white", ((92, 50, 44), (54, 28, 26))),
    ("Base de données", "Database", "rook", "black", ((62, 66, 74), (34, 38, 44))),
    ("Tournois", "Tournaments", "rook", "white", ((86, 60, 40), (50, 34, 22))),
    ("En ligne", "Online", "knight", "black", ((48, 66, 80), (26, 38, 48))),
]
PLAYER_CARD = ("king", "white", ((110, 86, 40), (66, 50, 22)))
CHANGE_PLAYER = ("Changer de joueur", "Change player")
QUIT = ("Quitter", "Quit")

GOLD = (214, 178, 96)
GOLD_DARK = (120, 88, 40)
CREAM = (244, 232, 204)
BUTTON_HEIGHT_UNITS = 16


def layout(size):
    """The cards' rectangles (left, top, right, bottom) in pixels, four to a
    row, and the band of each card where its buttons stand."""
    width, height = size
    margin = round(width * 0.05)
    top = round(height * 0.25)
    bottom = height - round(height * 0.07)
    gap = round(width * 0.02)
    card_width = (width - 2 * margin - 3 * gap) // 4
    card_height = (bottom - top - gap) // 2
    cards = []
    for index in range(8):
        row, column = divmod(index, 4)
        left = margin + column * (card_width + gap)
        upper = top + row * (card_height + gap)
        cards.append((left, upper, left + card_width, upper + card_height))
    return cards


def button_height():
    return round(BUTTON_HEIGHT_UNITS * UNIT_Y)


def hall(size, fonts):
    width, height = size
    image = gradient(size, (66, 44, 28), (22, 14, 10))
    draw = ImageDraw.Draw(image)
    # The panelling's grain: faint vertical lines, darker every fourth.
    for x in range(0, width, 7):
        draw.line([(x, 0), (x, height)], fill=(70, 48, 31) if x % 28 else (48, 32, 21))
    # A soft light from above the title.
    glow = Image.new("L", size, 0)
    ImageDraw.Draw(glow).ellipse([width * 0.2, -height * 0.35, width * 0.8, height * 0.35], fill=90)
    glow = glow.filter(ImageFilter.GaussianBlur(width / 12))
    image = Image.composite(Image.new("RGB", size, (170, 128, 70)), image, glow)
    draw = ImageDraw.Draw(image)
    # The gilded double frame.
    draw.rectangle([3, 3, width - 4, height - 4], outline=GOLD, width=3)
    draw.rectangle([10, 10, width - 11, height - 11], outline=GOLD_DARK, width=1)
    # The game's name and the room's.
    title_font, subtitle_font, _ = fonts
    title = "Quorvin"
    title_width = draw.textlength(title, font=title_font)
    title_y = round(height * 0.05)
    draw.text(((width - title_width) / 2 + 3, title_y + 3), title, font=title_font, fill=(20, 12, 6))
    draw.text(((width - title_width) / 2, title_y), title, font=title_font, fill=GOLD)
    subtitle = "Hall d'entrée"
    subtitle_width = draw.textlength(subtitle, font=subtitle_font)
    subtitle_y = title_y + title_font.size * 1.15
    draw.text(((width - subtitle_width) / 2, subtitle_y), subtitle, font=subtitle_font, fill=CREAM)
    rule_y = round(subtitle_y + subtitle_font.size * 1.6)
    draw.line([(width * 0.3, rule_y), (width * 0.7, rule_y)], fill=GOLD, width=2)
    return image


def card(image, rect, tint, piece, folder, caption, font):
    left, top, right, bottom = rect
    draw = ImageDraw.Draw(image)
    # The card's shadow, body and gilded edge.
    shadow = Image.new("L", image.size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle([left + 4, top + 6, right + 4, bottom + 6], radius=12, fill=150)
    shadow = shadow.filter(ImageFilter.GaussianBlur(5))
    image.paste(Image.new("RGB", image.size, (8, 5, 3)), (0, 0), shadow)
    body = gradient((right - left, bottom - top), tint[0], tint[1])
    mask = Image.new("L", body.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, body.size[0] - 1, body.size[1] - 1], radius=12, fill=255)
    image.paste(body, (left, top), mask)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([left, top, right - 1, bottom - 1], radius=12, outline=GOLD, width=2)
    # The band that carries the buttons.
    band_top = bottom - band_height(rect)
    draw.line([(left + 10, band_top), (right - 11, band_top)], fill=GOLD_DARK, width=1)
    # The piece, standing on an oval of light above the band.
    kind, colour = piece
    caption_room = font.size + 6 if caption else 0
    space = band_top - top - 14 - caption_room
    size = max(16, min(space, right - left - 24))
    foot = top + 8 + size
    glow = Image.new("L", image.size, 0)
    centre = (left + right) // 2
    ImageDraw.Draw(glow).ellipse([centre - size * 0.55, foot - size * 0.18, centre + size * 0.55, foot + size * 0.1],
                                 fill=110)
    glow = glow.filter(ImageFilter.GaussianBlur(6))
    image.paste(Image.new("RGB", image.size, (240, 200, 120)), (0, 0), glow)
    drawing = render_piece(folder, kind, colour, size)
    image.paste(drawing, (centre - size // 2, top + 8), drawing)
    if caption:
        draw = ImageDraw.Draw(image)
        text_width = draw.textlength(caption, font=font)
        draw.text((centre - text_width / 2, foot + 2), caption, font=font, fill=CREAM)


def band_height(rect):
    """The lower band of a card: room for its buttons and their margins."""
    return button_height() + 20


def player_band_height():
    return 2 * button_height() + 26


def draw_family(size, folder, fonts):
    image = hall(size, fonts)
    cards = layout(size)
    _, _, card_font = fonts
    for rect, (_, _, kind, colour, tint) in zip(cards, ROOMS):
        card(image, rect, tint, (kind, colour), folder, "", card_font)
    kind, colour, tint = PLAYER_CARD
    player = cards[7]
    card_player(image, player, tint, (kind, colour), folder)
    return image


def card_player(image, rect, tint, piece, folder):
    """The player's card: the king above two buttons."""
    left, top, right, bottom = rect
    draw = ImageDraw.Draw(image)
    shadow = Image.new("L", image.size, 0)
    ImageDraw.Draw(shadow).rounded_rectangle([left + 4, top + 6, right + 4, bottom + 6], radius=12, fill=150)
    shadow = shadow.filter(ImageFilter.GaussianBlur(5))
    image.paste(Image.new("RGB", image.size, (8, 5, 3)), (0, 0), shadow)
    body = gradient((right - left, bottom - top), tint[0], tint[1])
    mask = Image.new("L", body.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, body.size[0] - 1, body.size[1] - 1], radius=12, fill=255)
    image.paste(body, (left, top), mask)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([left, top, right - 1, bottom - 1], radius=12, outline=GOLD, width=2)
    band_top = bottom - player_band_height()
    draw.line([(left + 10, band_top), (right - 11, band_top)], fill=GOLD_DARK, width=1)
    kind, colour = piece
    size = max(16, min(band_top - top - 14, right - left - 24))
    centre = (left + right) // 2
    drawing = render_piece(folder, kind, colour, size)
    image.paste(drawing, (centre - size // 2, top + 6), drawing)


def units(value, unit):
    return round(value / unit)


def template(family, cards):
    number, name, _, size, commands = family
    width, height = size
    lines = ["%d DIALOGEX 0, 0, %d, %d" % (number, units(width, UNIT_X), units(height, UNIT_Y)),
             "STYLE DS_SETFONT | WS_CHILD | WS_CLIPCHILDREN",
             "FONT 8, \"Quorvin\", 400, 0, 0",
             "BEGIN"]
    button = button_height()
    for rect, command, (caption, english, _, _, _) in zip(cards, commands, ROOMS):
        left, top, right, bottom = rect
        y = bottom - 10 - button
        lines.append("  CONTROL \"%s\", %d, \"CGUIBMPButton\", WS_TABSTOP, %d, %d, %d, %d  // %s"
                     % (caption, command, units(left + 12, UNIT_X), units(y, UNIT_Y),
                        units(right - left - 24, UNIT_X), BUTTON_HEIGHT_UNITS, english))
    left, top, right, bottom = cards[7]
    for row, (command, (caption, english)) in enumerate(zip(commands[7:], [CHANGE_PLAYER, QUIT])):
        y = bottom - 12 - (2 - row) * button - (1 - row) * 6
        lines.append("  CONTROL \"%s\", %d, \"CGUIBMPButton\", WS_TABSTOP, %d, %d, %d, %d  // %s"
                     % (caption, command, units(left + 12, UNIT_X), units(y, UNIT_Y),
                        units(right - left - 24, UNIT_X), BUTTON_HEIGHT_UNITS, english))
    lines.append("END")
    return "\n".join(lines)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    out, folder, serif_file, sans_file = argv[1:5]
    os.makedirs(out, exist_ok=True)
    library = ["// The lobby's backgrounds, one per size of the room window."]
    dialogs = ["// The lobby: a full-window dialog over its background, one per size of",
               "// the room window; each room's button on the room's card, the player's",
               "// card with change player and quit (drawn with make_lobby_pictures.py)."]
    for family in FAMILIES:
        number, name, file, size, _ = family
        width, height = size
        fonts = (ImageFont.truetype(serif_file, round(height * 0.09)),
                 ImageFont.truetype(serif_file, round(height * 0.032)),
                 ImageFont.truetype(sans_file, 12))
        draw_family(size, folder, fonts).save(os.path.join(out, file))
        library.append("%s BITMAP \"%s\"" % (name, file))
        dialogs.append(template(family, layout(size)))
    with open(os.path.join(out, "lobby_library.rc"), "w", encoding="utf-8") as script:
        script.write("\n".join(library) + "\n")
    with open(os.path.join(out, "lobby_dialogs.rc"), "w", encoding="utf-8") as script:
        script.write("\n".join(dialogs) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
