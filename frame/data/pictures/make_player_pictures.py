#!/usr/bin/python3
"""Draws the game-details dialog's player-type buttons as 24-bit bitmaps
and writes the resource script that names them.

Each place of the dialog (the player at the top, the player at the bottom)
has two push-like radio buttons: a person and a computer. Their pictures
lie in the GUI resource module from 20190 (the person) and 20195 (the
computer): the first the button at rest, the second pressed (the type
chosen). A picture is the button's face in the skin's colours (a pale
face, or the deeper blue of a chosen button, in a 1-pixel frame with
rounded corners), a small drawing (a head and shoulders, or a screen on
its stand) and the word, sized to the buttons of dialog 100 (40 and 42
dialog units by 14 in the game's font: 60 and 63 pixels by 23, the face
22 pixels high as the skin's buttons are).

Writes OUT/player_buttons.rc with its bitmaps beside it.

usage: make_player_pictures.py OUT FONT_FILE
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HEIGHT, FACE_HEIGHT = 23, 22
DIALOG_BACKGROUND = (255, 255, 255)
FRAME = (126, 152, 162)
CORNER = (170, 188, 195)
INK = (30, 34, 36)
# state: face top, face bottom, drawing colour, drawing highlight
STATES = [
    ((245, 253, 253), (227, 248, 248), (74, 98, 110), (150, 190, 205)),   # at rest
    ((196, 222, 229), (176, 202, 213), (40, 62, 76), (235, 245, 248)),    # chosen
]
# first id, word, width, drawing
BUTTONS = [
    (20190, "Personne", 60, "person"),
    (20195, "Ordinateur", 63, "computer"),
]


def face(width, top, bottom):
    image = Image.new("RGB", (width, HEIGHT), DIALOG_BACKGROUND)
    draw = ImageDraw.Draw(image)
    for y in range(FACE_HEIGHT):
        t = y / (FACE_HEIGHT - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(0, y), (width - 1, y)], fill=colour)
    draw.rectangle([0, 0, width - 1, FACE_HEIGHT - 1], outline=FRAME)
    for x, y in ((0, 0), (width - 1, 0), (0, FACE_HEIGHT - 1), (width - 1, FACE_HEIGHT - 1)):
        image.putpixel((x, y), CORNER)
    return image


def person(draw, left, top, colour, light):
    """A head above rounded shoulders, 10 pixels wide and 13 high."""
    draw.ellipse([left + 2, top, left + 7, top + 5], fill=colour)
    draw.rounded_rectangle([left, top + 7, left + 9, top + 15], radius=4, fill=colour)
    draw.rectangle([left, top + 12, left + 9, top + 13], fill=colour)
    draw.point([(left + 3, top + 1)], fill=light)


def computer(draw, left, top, colour, light):
    """A screen on its stand, 10 pixels wide and 13 high."""
    draw.rectangle([left, top + 1, left + 9, top + 9], fill=colour)
    draw.rectangle([left + 2, top + 3, left + 7, top + 7], fill=light)
    draw.rectangle([left + 4, top + 10, left + 5, top + 11], fill=colour)
    draw.rectangle([left + 1, top + 12, left + 8, top + 13], fill=colour)


def button(font, word, width, drawing, state):
    top, bottom, colour, light = STATES[state]
    image = face(width, top, bottom)
    draw = ImageDraw.Draw(image)
    text_width = draw.textlength(word, font=font)
    icon_width = 10
    gap = 2
    left = round((width - (icon_width + gap + text_width)) / 2)
    # A chosen button's content sits a pixel lower and to the right, as a
    # pressed button's does.
    shift = state
    (person if drawing == "person" else computer)(draw, left + shift, 3 + shift, colour, light)
    ascent, descent = font.getmetrics()
    y = (FACE_HEIGHT - (ascent + descent)) / 2 + shift
    draw.text((left + icon_width + gap + shift, y), word, font=font, fill=INK)
    return image


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    out, font_file = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    font = ImageFont.truetype(font_file, 10)
    lines = ["// The game-details dialog's player-type buttons: at rest and chosen,",
             "// a person from 20190, a computer from 20195."]
    for first, word, width, drawing in BUTTONS:
        for state in range(len(STATES)):
            file = "player_%d.bmp" % (first + state)
            button(font, word, width, drawing, state).save(os.path.join(out, file))
            lines.append("%d BITMAP \"%s\"" % (first + state, file))
    with open(os.path.join(out, "player_buttons.rc"), "w", encoding="utf-8") as script:
        script.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
