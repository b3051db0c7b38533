#!/usr/bin/env bash
# Regenerates every picture under img/ from the SVG drawings that tools/art/make_art.py writes, and the game's
# icon under dist/icons/ (a scalable SVG and PNGs for the desktop's icon sizes) from tools/art/art_icon.py.
# Needs python3, rsvg-convert (librsvg2-bin) and ImageMagick's convert; the fonts are DejaVu Sans.
# Running it twice gives the same files: nothing time-stamped is written into the PNGs.
set -euo pipefail
cd "$(dirname "$0")/.."

export PYTHONDONTWRITEBYTECODE=1
svg_dir=$(mktemp -d)
trap 'rm -rf "$svg_dir"' EXIT

python3 tools/art/make_art.py "$svg_dir"
mkdir -p img
for source in "$svg_dir"/*.svg; do
  name=$(basename "$source" .svg)
  rsvg-convert "$source" -o "$svg_dir/$name.png"
  # Always 8-bit RGBA, so every picture decodes the same way whatever its colours.
  convert "$svg_dir/$name.png" -strip -define png:compression-level=9 -define png:compression-filter=5 \
    -define png:exclude-chunks=date,time,tIME "PNG32:img/$name.png"
done
echo "pictures rendered into img/"

mkdir -p dist/icons
python3 tools/art/art_icon.py dist/icons/floeward.svg
for size in 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" dist/icons/floeward.svg -o "$svg_dir/icon.png"
  convert "$svg_dir/icon.png" -strip -define png:compression-level=9 -define png:compression-filter=5 \
    -define png:exclude-chunks=date,time,tIME "PNG32:dist/icons/floeward-$size.png"
done
echo "icon rendered into dist/icons/"
