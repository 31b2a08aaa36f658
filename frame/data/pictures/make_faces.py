#!/usr/bin/python3
"""Draws the "faces" archive's pictures as 24-bit bitmaps of 80 x 96 pixels:
a portrait per shipped personality (its picture name from the personality
table), drawn as SVG from the personality's sex and age group with colours
seeded by its name and rendered with rsvg-convert; and the four cards of
the players without a portrait: "Hidden.bmp" (a hidden opponent),
"User.BMP" (a person), "Winboard.BMP" (an imported engine) and
"User_created.BMP" (a personality a user made).

usage: make_faces.py PERSONALITY_TABLE OUT
"""
import hashlib
import io
import os
import subprocess
import sys

from PIL import Image

WIDTH, HEIGHT = 80, 96
SKINS = ["#f3d3b5", "#e8bf98", "#d7a47a", "#b97d55", "#8d5a3b", "#f0c8a8"]
HAIRS = ["#2b1d14", "#4a2f1c", "#7a4b25", "#a8733a", "#d9b36a", "#1c1c1c", "#8a3b1c"]
SHIRTS = ["#2f5d8a", "#7a2f3b", "#2f6b4a", "#5a4a8a", "#8a6a2f", "#3b3b4a", "#a04a2a"]
BACKGROUNDS = [("#f4e6c8", "#d8c094"), ("#dde8f0", "#a8bccc"), ("#e8dcec", "#bca8c4"), ("#e0ecd8", "#aec4a0")]
KIDS_AGES = 8 | 16 | 32
SENIOR_AGES = 4


def pick(name, salt, choices):
    digest = hashlib.sha256((salt + name).encode("utf-8")).digest()
    return choices[digest[0] % len(choices)]


def frame(top, bottom, inner):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 80 96">'
            '<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            '<rect width="80" height="96" fill="url(#bg)"/>%s'
            '<rect x="1" y="1" width="78" height="94" fill="none" stroke="#6b5330" stroke-width="2"/></svg>'
            % (WIDTH, HEIGHT, top, bottom, inner))


def portrait(name, male, ages, grandmaster):
    kid = (ages & KIDS_AGES) != 0 and (ages & ~KIDS_AGES) == 0
    senior = (ages & SENIOR_AGES) != 0
    skin = pick(name, "skin", SKINS)
    hair = "#c8c8c8" if senior else pick(name, "hair", HAIRS)
    shirt = pick(name, "shirt", SHIRTS)
    top, bottom = ("#f6e2a8", "#caa050") if grandmaster else pick(name, "bg", BACKGROUNDS)
    scale = 0.86 if kid else 1.0
    head_y = 44 if kid else 40
    parts = []
    # Shoulders and neck.
    parts.append('<path d="M8,96 C10,74 24,68 40,68 C56,68 70,74 72,96 Z" fill="%s"/>' % shirt)
    parts.append('<rect x="34" y="%d" width="12" height="12" fill="%s"/>' % (head_y + 16, skin))
    # Long hair behind the head.
    if not male:
        parts.append('<path d="M%d,%d C18,%d 20,82 40,80 C60,82 62,%d %d,%d Z" fill="%s"/>'
                     % (22, head_y - 6, head_y + 30, head_y + 30, 58, head_y - 6, hair))
    # The head.
    parts.append('<ellipse cx="40" cy="%d" rx="%.1f" ry="%.1f" fill="%s"/>' % (head_y, 15 * scale, 19 * scale, skin))
    # Hair on top.
    if male:
        parts.append('<path d="M%.1f,%d C26,%d 54,%d %.1f,%d C54,%d 30,%d %.1f,%d Z" fill="%s"/>'
                     % (40 - 15.5 * scale, head_y - 2, head_y - 28, head_y - 28, 40 + 15.5 * scale, head_y - 2,
                        head_y - 12, head_y - 12, 40 - 15.5 * scale, head_y - 2, hair))
    else:
        parts.append('<path d="M%.1f,%d C24,%d 56,%d %.1f,%d C52,%d 34,%d %.1f,%d Z" fill="%s"/>'
                     % (40 - 16 * scale, head_y + 2, head_y - 30, head_y - 30, 40 + 16 * scale, head_y + 2,
                        head_y - 14, head_y - 8, 40 - 16 * scale, head_y + 2, hair))
    # Eyes, brows, mouth.
    for x in (34, 46):
        parts.append('<ellipse cx="%d" cy="%d" rx="2" ry="2.4" fill="#2a2018"/>' % (x, head_y + 1))
        parts.append('<path d="M%d,%d l6,-1" stroke="%s" stroke-width="1.4" fill="none"/>'
                     % (x - 3, head_y - 4, "#9a9a9a" if senior else "#3a2a1c"))
    parts.append('<path d="M34,%d Q40,%d 46,%d" stroke="#8a3a30" stroke-width="1.6" fill="none"/>'
                 % (head_y + 9, head_y + 14, head_y + 9))
    if senior:
        parts.append('<path d="M31,%d l4,1 M45,%d l4,-1" stroke="#b08a70" stroke-width="0.8"/>'
                     % (head_y + 5, head_y + 6))
    if grandmaster:
        parts.append('<circle cx="64" cy="82" r="7" fill="#e8c050" stroke="#8a6a20"/>'
                     '<path d="M61,82 l2,2 l4,-4" stroke="#5a4010" stroke-width="1.4" fill="none"/>')
    return frame(top, bottom, "".join(parts))


def card(kind):
    if kind == "Hidden.bmp":
        inner = ('<path d="M8,96 C10,74 24,68 40,68 C56,68 70,74 72,96 Z" fill="#4a4a58"/>'
                 '<ellipse cx="40" cy="40" rx="15" ry="19" fill="#4a4a58"/>'
                 '<text x="40" y="50" font-family="DejaVu Sans" font-weight="bold" font-size="26" '
                 'text-anchor="middle" fill="#e8e0c8">?</text>')
        return frame("#b8b8c4", "#7a7a88", inner)
    if kind == "Winboard.BMP":
        pins = "".join('<rect x="%d" y="24" width="3" height="8" fill="#c8a040"/>'
                       '<rect x="%d" y="66" width="3" height="8" fill="#c8a040"/>' % (x, x)
                       for x in range(24, 56, 8))
        inner = (pins + '<rect x="18" y="30" width="44" height="38" rx="3" fill="#2a3a2a" stroke="#8ab08a"/>'
                 '<text x="40" y="56" font-family="DejaVu Sans" font-weight="bold" font-size="18" '
                 'text-anchor="middle" fill="#c8e8c8">&#9822;</text>')
        return frame("#d8e4d8", "#98b098", inner)
    if kind == "User_created.BMP":
        inner = ('<path d="M8,96 C10,74 24,68 40,68 C56,68 70,74 72,96 Z" fill="#5a7a9a"/>'
                 '<ellipse cx="40" cy="40" rx="15" ry="19" fill="#e8d0b8"/>'
                 '<path d="M58,18 l8,8 l-20,20 l-9,2 l2,-9 Z" fill="#d0a040" stroke="#6a4a10"/>')
        return frame("#e8e0f0", "#b0a0c8", inner)
    inner = ('<path d="M8,96 C10,74 24,68 40,68 C56,68 70,74 72,96 Z" fill="#3a6a9a"/>'
             '<ellipse cx="40" cy="40" rx="15" ry="19" fill="#ecd4bc"/>'
             '<path d="M24,38 C26,14 54,14 56,38 C52,26 30,26 24,38 Z" fill="#5a3a20"/>')
    return frame("#e4ecf4", "#a8c0d8", inner)


def render(svg, path):
    png = subprocess.run(["rsvg-convert", "-w", str(WIDTH), "-h", str(HEIGHT)], input=svg.encode("utf-8"),
                         stdout=subprocess.PIPE, check=True).stdout
    Image.open(io.BytesIO(png)).convert("RGB").save(path)


def personalities(table):
    with open(table, encoding="utf-8") as rows:
        header = None
        for line in rows:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if header is None:
                header = fields
                continue
            yield dict(zip(header, fields))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    table, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    for row in personalities(table):
        render(portrait(row["name"], row["sex"] == "1", int(row["ages"]), row["type"] == "129"),
               os.path.join(out, row["picture"]))
    for kind in ("Hidden.bmp", "User.BMP", "Winboard.BMP", "User_created.BMP"):
        render(card(kind), os.path.join(out, kind))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
