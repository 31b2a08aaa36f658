#!/bin/sh
# Makes one intro movie: three seconds of 640 x 480 H.264 at 10 frames a
# second with an AAC chime. ImageMagick draws the frames (a gradient, the
# title and a disc rolling across the board's edge), sox makes the chime (a
# sine of the given pitch that dies away) and ffmpeg puts them together.
#
# usage: make_intro_movie.sh OUT TITLE TOP_COLOUR BOTTOM_COLOUR CHIME_HZ
set -eu
if [ $# -ne 5 ]; then
  echo "usage: make_intro_movie.sh OUT TITLE TOP_COLOUR BOTTOM_COLOUR CHIME_HZ" >&2
  exit 2
fi
out=$1
title=$2
top=$3
bottom=$4
hertz=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 640x480 "gradient:$top-$bottom" \
  -fill '#e8d6b4' -draw 'polygon -160,480 800,480 560,380 80,380' \
  -fill '#f6ecd2' -stroke '#2a1c0c' -strokewidth 2 -font DejaVu-Serif-Bold -pointsize 64 \
  -gravity north -annotate +0+110 "$title" "$work/back.png"
frame=0
while [ $frame -lt 30 ]; do
  x=$((90 + frame * 15))
  convert "$work/back.png" -fill '#f0d080' -stroke '#2a1c0c' -strokewidth 3 \
    -draw "circle $x 330 $((x + 36)) 330" "$work/frame_$(printf %03d $frame).png"
  frame=$((frame + 1))
done
sox -n -r 44100 -c 2 "$work/chime.wav" synth 3 sine "$hertz" fade q 0.02 3 2 vol 0.6
ffmpeg -nostdin -v error -y -framerate 10 -i "$work/frame_%03d.png" -i "$work/chime.wav" \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k -shortest "$work/movie.mov"
mv "$work/movie.mov" "$out"
