#!/bin/bash
# Draws the program's pictures from simple shapes, gradients and text (ImageMagick `convert`),
# each twice: NAME.jpg at the designed size and NAME-2x.jpg at twice that size for screens at
# scale factor 2 (drawn anew at that size, not enlarged). Run it in this folder after changing a
# picture; the resulting JPEG files are committed and compiled into the program. No outside
# artwork is used.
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

# All pictures at S times the designed size, named with SUFFIX.
draw_all() {
  local S=$1 suffix=$2
  # n N...: the numbers times S, joined by commas; v: one number times S.
  n() { local out="" a; for a; do out+="${out:+,}$((a * S))"; done; echo "$out"; }
  v() { echo $(($1 * S)); }

  # Setup window: a pond under the sky with two fish and the product name.
  ARGS=()
  fish "$(v 60)" "$(v 130)" "$(v 15)" '#d9822b'
  fish "$(v 115)" "$(v 175)" "$(v 11)" '#c0c030'
  convert -size "$(v 169)x$(v 225)" gradient:'#bfe3ff-#1d5c8c' \
    -fill '#2f7d3a' -draw "ellipse $(n 84 70) $(n 90 14) 180,360" "${ARGS[@]}" \
    -fill white -font Helvetica-Bold -pointsize "$(v 24)" -annotate "+$(v 22)+$(v 40)" 'TELMOR' \
    -fill '#e8f4ff' -font Helvetica -pointsize "$(v 11)" -annotate "+$(v 52)+$(v 212)" 'Setup 2.01' \
    "${Q[@]}" "setup$suffix.jpg"

  # Small pictures on the left of the information, question and help windows: the drawing keeps
  # to the top left corner, the rest is the window's own colour, as the texts run over that part.
  small() {
    local out=$1 top=$2 bottom=$3 sign=$4 face=$5
    ARGS=()
    fish "$(v 24)" "$(v 60)" "$(v 6)" '#d9822b'
    convert -size "$(v 50)x$(v 70)" gradient:"$top-$bottom" \
      -fill white -draw "circle $(n 25 27) $(n 25 8)" \
      -fill "$bottom" -font Helvetica-Bold -pointsize "$(v 24)" -gravity north -annotate "+0+$(v 13)" "$sign" \
      -gravity northwest "${ARGS[@]}" \
      -background "$face" -extent "$(v 65)x$(v 105)" \
      "${Q[@]}" "$out$suffix.jpg"
  }
  small info '#cfe6ff' '#2a5f9e' i '#c0c0c0'
  small frage '#fff2c4' '#b07a00' '?' '#c0c0c0'
  small hilfe '#d8f0d8' '#2e7d32' H '#c0dcc0'

  # Closing screen: the maker's small logo, the large banner and the fish picture.
  convert -size "$(v 33)x$(v 33)" xc:navy -fill yellow -draw "circle $(n 16 16) $(n 16 2)" \
    -fill navy -font Helvetica-Bold -pointsize "$(v 20)" -gravity center -annotate "+0+$(v 1)" 'K' \
    "${Q[@]}" "ende_logo$suffix.jpg"
  ARGS=()
  fish "$(v 110)" "$(v 110)" "$(v 30)" '#d9822b'
  fish "$(v 440)" "$(v 120)" "$(v 22)" '#c8b040'
  fish "$(v 300)" "$(v 140)" "$(v 12)" '#b05a20'
  convert -size "$(v 561)x$(v 161)" gradient:'#7fc4ff-#0b2e6b' \
    -fill '#1e6b2a' -draw "ellipse $(n 280 0) $(n 300 22) 0,180" "${ARGS[@]}" \
    -fill yellow -font Helvetica-Bold -pointsize "$(v 44)" -annotate "+$(v 190)+$(v 70)" 'TELMOR' \
    -fill white -font Helvetica -pointsize "$(v 16)" -annotate "+$(v 186)+$(v 96)" 'Bestandsführung für Teichwirte' \
    "${Q[@]}" "ende_banner$suffix.jpg"
  ARGS=()
  fish "$(v 70)" "$(v 38)" "$(v 22)" '#d9822b'
  convert -size "$(v 128)x$(v 73)" gradient:'#9fd3ff-#104a8a' "${ARGS[@]}" "${Q[@]}" "ende_fish$suffix.jpg"
}

draw_all 1 ""
draw_all 2 "-2x"
