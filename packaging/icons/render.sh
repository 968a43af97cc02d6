#!/usr/bin/env bash
# Renders the PNG sizes of the icon from pursely.svg (needs rsvg-convert, package librsvg2-bin).
# The PNGs are committed, so a build needs no renderer; run this again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" pursely.svg -o "pursely-$size.png"
done
# The window icon the program carries.
cp pursely-64.png ../../resources/pursely.png
