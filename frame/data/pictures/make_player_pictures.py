#!/usr/bin/python3
"""Draws the game-details dialog's player-type buttons as 24-bit bitmaps
and writes the resource script that names them.

Each place of the dialog (the player at the top, the player at the bottom)
has two push-like radio buttons: a person and a computer. Their pictures
lie in the GUI resource module from 20190 (the person) and 20195 (the
computer): the first the button at rest, the second pressed (the type
chosen). A picture is the button's face in the skin's colours (a pale
face, or the deeper blue of a chosen button, in a 1-pixel frame with
rounded corners) with a drawing in its middle (a head and shoulders, or a
screen on its stand), sized to the buttons of dialog 100 (40 and 42
dialog units by 14 in the game's font: 60 and 63 pixels by 23, the face
22 pixels high as the skin's buttons are).

Writes OUT/player_buttons.rc with its bitmaps beside it.

usage: make_player_pictures.py OUT
"""
import os
import sys

from PIL import Image, ImageDraw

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
# first id, width, drawing
BUTTONS = [
    (20190, 60, "person"),
    (20195, 63, "computer"),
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
    """A head above rounded shoulders, 15 pixels wide and 17 high."""
    draw.ellipse([left + 4, top, left + 11, top + 7], fill=colour)
    draw.chord([left, top + 9, left + 15, top + 24], 180, 360, fill=colour)
    draw.rectangle([left, top + 16, left + 15, top + 16], fill=colour)
    draw.point([(left + 6, top + 2), (left + 5, top + 3)], fill=light)


def computer(draw, left, top, colour, light):
    """A screen on its stand, 18 pixels wide and 16 high."""
    draw.rounded_rectangle([left, top, left + 17, top + 11], radius=1, fill=colour)
    draw.rectangle([left + 2, top + 2, left + 15, top + 9], fill=light)
    draw.rectangle([left + 7, top + 12, left + 10, top + 13], fill=colour)
    draw.rectangle([left + 3, top + 14, left + 14, top + 15], fill=colour)


# drawing: (draw, width, height)
DRAWINGS = {"person": (person, 16, 17), "computer": (computer, 18, 16)}


def button(width, drawing, state):
    top, bottom, colour, light = STATES[state]
    image = face(width, top, bottom)
    draw = ImageDraw.Draw(image)
    paint, drawing_width, drawing_height = DRAWINGS[drawing]
    # A chosen button's drawing sits a pixel lower and to the right, as a
    # pressed button's caption does.
    shift = state
    paint(draw, (width - drawing_width) // 2 + shift, (FACE_HEIGHT - drawing_height) // 2 + shift, colour, light)
    return image


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    lines = ["// The game-details dialog's player-type buttons: at rest and chosen,",
             "// a person from 20190, a computer from 20195."]
    for first, width, drawing in BUTTONS:
        for state in range(len(STATES)):
            file = "player_%d.bmp" % (first + state)
            button(width, drawing, state).save(os.path.join(out, file))
            lines.append("%d BITMAP \"%s\"" % (first + state, file))
    with open(os.path.join(out, "player_buttons.rc"), "w", encoding="utf-8") as script:
        script.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
