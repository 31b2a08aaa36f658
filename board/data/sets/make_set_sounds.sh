#!/bin/sh
# The sounds of the two built-in sound sets, made with sox as 22,050 Hz,
# 16-bit mono wave files under a second each, in the order of a sound set:
# white move, black move, check, checkmate, capture, castling, promotion,
# draw. "Classique" (cla_*) is struck and plucked, "Bois" (boi_*) knocks
# on wood.
# usage: make_set_sounds.sh OUT
set -eu
out=$1
mkdir -p "$out"
# Two tones sound together: synth makes one a channel, then the channels
# are mixed down.
make() {
  name=$1
  shift
  sox -R -n -r 22050 -c 2 -t sox - "$@" | sox -R -D -t sox - -b 16 -e signed-integer -c 1 "$out/$name" remix - norm -3
}
make cla_wmove.wav  synth 0.18 pluck E4 fade 0 0.18 0.12
make cla_bmove.wav  synth 0.18 pluck B3 fade 0 0.18 0.12
make cla_check.wav  synth 0.30 pluck A4 pluck E5 fade 0 0.30 0.2
make cla_mate.wav   synth 0.80 pluck A3 pluck E4 fade 0 0.8 0.5
make cla_capt.wav   synth 0.22 pluck G3 brownnoise fade 0 0.22 0.15
make cla_castle.wav synth 0.40 pluck D4 pluck G4 delay 0 0.15 fade 0 0.4 0.2
make cla_promo.wav  synth 0.50 pluck C5 pluck G5 fade 0 0.5 0.3
make cla_draw.wav   synth 0.60 pluck D4 pluck F4 fade 0 0.6 0.4
make boi_wmove.wav  synth 0.10 pinknoise lowpass 900 highpass 250 fade 0 0.10 0.09
make boi_bmove.wav  synth 0.10 pinknoise lowpass 700 highpass 200 fade 0 0.10 0.09
make boi_check.wav  synth 0.12 pinknoise lowpass 1200 highpass 300 fade 0 0.12 0.1 repeat 1
make boi_mate.wav   synth 0.12 pinknoise lowpass 600 highpass 150 fade 0 0.12 0.1 repeat 2
make boi_capt.wav   synth 0.16 brownnoise lowpass 1500 highpass 200 fade 0 0.16 0.14
make boi_castle.wav synth 0.10 pinknoise lowpass 900 highpass 250 fade 0 0.10 0.09 pad 0 0.08 repeat 1
make boi_promo.wav  synth 0.35 sine 660 pinknoise lowpass 2000 fade 0 0.35 0.3
make boi_draw.wav   synth 0.40 sine 330 sine 392 fade 0 0.40 0.3
