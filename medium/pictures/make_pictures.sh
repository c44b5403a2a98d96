#!/bin/bash
# Draws the program's pictures from simple shapes, gradients and text (ImageMagick `convert`).
# Run it in this folder after changing a picture; the resulting JPEG files are committed and
# compiled into the program. No outside artwork is used.
set -eu
cd "$(dirname "$0")"

Q=(-quality 82 -strip)

# fish X Y SCALE COLOUR: appends the drawing of a carp seen from the side (head to the right)
# to the array ARGS.
fish() {
  local x=$1 y=$2 s=$3 c=$4
  local rx=$((20 * s / 10)) ry=$((9 * s / 10))
  local t1=$((x - rx + 2)) t2=$((x - rx - 12 * s / 10))
  local ty1=$((y - 9 * s / 10)) ty2=$((y + 9 * s / 10))
  local ex=$((x + 12 * s / 10)) ey=$((y - 2 * s / 10)) er=$((2 * s / 10 + 1))
  ARGS+=(-fill "$c" -draw "ellipse $x,$y $rx,$ry 0,360"
         -draw "polygon $t1,$y $t2,$ty1 $t2,$ty2"
         -fill white -draw "circle $ex,$ey $((ex + er)),$ey"
         -fill black -draw "point $ex,$ey")
}

# Setup window: a pond under the sky with two fish and the product name.
ARGS=()
fish 60 130 15 '#d9822b'
fish 115 175 11 '#c0c030'
convert -size 169x225 gradient:'#bfe3ff-#1d5c8c' \
  -fill '#2f7d3a' -draw 'ellipse 84,70 90,14 180,360' "${ARGS[@]}" \
  -fill white -font Helvetica-Bold -pointsize 24 -annotate +22+40 'TELMOR' \
  -fill '#e8f4ff' -font Helvetica -pointsize 11 -annotate +52+212 'Setup 2.01' \
  "${Q[@]}" setup.jpg

# Small pictures on the left of the information, question and help windows: the drawing keeps to
# the top left corner, the rest is the window's own colour, as the texts run over that part.
small() {
  local out=$1 top=$2 bottom=$3 sign=$4 face=$5
  ARGS=()
  fish 24 60 6 '#d9822b'
  convert -size 50x70 gradient:"$top-$bottom" \
    -fill white -draw 'circle 25,27 25,8' \
    -fill "$bottom" -font Helvetica-Bold -pointsize 24 -gravity north -annotate +0+13 "$sign" \
    -gravity northwest "${ARGS[@]}" \
    -background "$face" -extent 65x105 \
    "${Q[@]}" "$out"
}
small info.jpg '#cfe6ff' '#2a5f9e' i '#c0c0c0'
small frage.jpg '#fff2c4' '#b07a00' '?' '#c0c0c0'
small hilfe.jpg '#d8f0d8' '#2e7d32' H '#c0dcc0'

# Closing screen: the maker's small logo, the large banner and the fish picture.
convert -size 33x33 xc:navy -fill yellow -draw 'circle 16,16 16,2' \
  -fill navy -font Helvetica-Bold -pointsize 20 -gravity center -annotate +0+1 'K' \
  "${Q[@]}" ende_logo.jpg
ARGS=()
fish 110 110 30 '#d9822b'
fish 440 120 22 '#c8b040'
fish 300 140 12 '#b05a20'
convert -size 561x161 gradient:'#7fc4ff-#0b2e6b' \
  -fill '#1e6b2a' -draw 'ellipse 280,0 300,22 0,180' "${ARGS[@]}" \
  -fill yellow -font Helvetica-Bold -pointsize 44 -annotate +190+70 'TELMOR' \
  -fill white -font Helvetica -pointsize 16 -annotate +186+96 'Bestandsführung für Teichwirte' \
  "${Q[@]}" ende_banner.jpg
ARGS=()
fish 70 38 22 '#d9822b'
convert -size 128x73 gradient:'#9fd3ff-#104a8a' "${ARGS[@]}" "${Q[@]}" ende_fish.jpg
