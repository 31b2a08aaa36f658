#!/bin/bash
# Draws the rooms' seven default wallpapers with ImageMagick, each from a
# seeded recipe (the same seed gives the same picture), as 24-bit BMP tiles
# of 128 x 128 pixels that repeat without a seam where the recipe allows.
#
# usage: make_wallpapers.sh CONVERT OUT_FOLDER GLYPH_FONT
set -euo pipefail
convert=$1
out=$2
font=$3
mkdir -p "$out"
tile() { "$convert" "$@"; }
bmp() { printf 'BMP3:%s/%s' "$out" "$1"; }

# Lobby and database room: brushed steel plates with bevelled joints.
tile -size 128x128 -seed 11 xc:gray50 +noise Uniform -colorspace Gray -motion-blur 0x12+0 -auto-level \
     -colorspace sRGB +level 38%,72% +level-colors '#3c4652','#aab4c0' -fill none \
     -stroke 'rgba(255,255,255,0.5)' -draw 'line 0,0 127,0' -draw 'line 0,0 0,127' -draw 'line 64,0 64,127' \
     -draw 'line 0,64 127,64' -stroke 'rgba(0,0,0,0.6)' -draw 'line 63,0 63,127' -draw 'line 127,0 127,127' \
     -draw 'line 0,63 127,63' -draw 'line 0,127 127,127' -type TrueColor "$(bmp 'Carreau de métal.bmp')"

# Game room: pale pawns in a staggered row on dark green baize.
tile -size 128x128 -seed 23 xc:'#1f3b2a' +noise Gaussian -blur 0x0.6 -fill '#23412f' -colorize 70% \
     -font "$font" -pointsize 40 -fill 'rgba(228,220,196,0.55)' \
     -annotate +12+48 '♟' -annotate +76+112 '♟' -type TrueColor "$(bmp 'Pions.bmp')"

# Kids room: bright kings on a cheerful sky blue.
tile -size 128x128 -seed 31 xc:'#74b6e8' +noise Gaussian -blur 0x0.8 -fill '#7cc0f0' -colorize 75% \
     -font "$font" -pointsize 46 -fill '#ffd54a' -stroke '#b07a10' -strokewidth 1 \
     -annotate +8+52 '♚' -fill '#ff8a65' -stroke '#a04020' -annotate +72+116 '♚' \
     -type TrueColor "$(bmp 'Rois.bmp')"

# Classroom: light brown marble.
tile -size 128x128 -seed 47 plasma:fractal -colorspace Gray -blur 0x2 -swirl 120 -auto-level -colorspace sRGB \
     +level-colors '#8a6642','#e2c9a4' -type TrueColor "$(bmp 'Marbre marron clair.bmp')"

# Library: oak planks, grain along them.
tile -size 128x128 -seed 53 xc:gray50 +noise Gaussian -colorspace Gray -motion-blur 0x30+0 -auto-level \
     +level-colors '#5a3418','#a8743e' -fill none -stroke 'rgba(40,20,8,0.7)' -draw 'line 0,0 127,0' \
     -draw 'line 0,64 127,64' -draw 'line 40,1 40,63' -draw 'line 100,65 100,127' \
     -type TrueColor "$(bmp 'Bois.bmp')"

# Tournament room: magnifying glasses over squared paper.
tile -size 128x128 -seed 61 xc:'#e8e2d0' -fill none -stroke '#c9c0a8' \
     -draw 'path "M 0,16 L 128,16 M 0,48 L 128,48 M 0,80 L 128,80 M 0,112 L 128,112 M 16,0 L 16,128 M 48,0 L 48,128 M 80,0 L 80,128 M 112,0 L 112,128"' \
     -stroke '#5a4630' -strokewidth 4 -draw 'circle 44,44 44,22' -strokewidth 7 -draw 'line 60,60 80,80' \
     -stroke '#8ab0c8' -strokewidth 1 -fill 'rgba(160,200,230,0.35)' -draw 'circle 44,44 44,24' \
     -type TrueColor "$(bmp 'Loupe.bmp')"

# Online room: deep space with a faint nebula and stars (their places
# from a seeded generator).
stars=$(awk 'BEGIN { srand(71); for (k = 0; k < 40; ++k) printf "point %d,%d ", int(rand() * 128), int(rand() * 128) }')
bright=$(awk 'BEGIN { srand(73); for (k = 0; k < 6; ++k) { x = int(rand() * 124) + 2; y = int(rand() * 124) + 2;
                                                          printf "circle %d,%d %d,%d ", x, y, x + 1, y } }')
tile -size 128x128 -seed 71 plasma:fractal -colorspace Gray -blur 0x4 -auto-level -colorspace sRGB \
     +level-colors '#050818','#2a1850' -fill '#d8dcff' -draw "$stars" -fill '#fff6d8' -draw "$bright" \
     -type TrueColor "$(bmp 'Espace.bmp')"
