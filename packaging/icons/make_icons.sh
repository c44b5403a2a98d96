#!/bin/bash
# Renders the PNG sizes of the hicolor icon from telmor-setup.svg (rsvg-convert, package
# librsvg2-bin). Run it in this folder after changing the SVG; the PNG files are committed, and
# the 48-pixel one is also compiled into the program as its window icon.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" telmor-setup.svg -o "telmor-setup-$size.png"
done
