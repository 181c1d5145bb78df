#!/usr/bin/env bash
# Regenerates the PNG icons from fairezr.svg; the build does not run it, the PNGs are committed.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")"

cp fairezr.svg hicolor/scalable/apps/fairezr.svg

for size in 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" fairezr.svg -o "hicolor/${size}x${size}/apps/fairezr.png"
done

# The window's icon: 32 x 32 in 16 colours, a palette PNG without dithering so the edges stay clean.
mkdir -p hicolor/32x32/apps
full_colour=$(mktemp --suffix=.png)
trap 'rm -f "$full_colour"' EXIT
rsvg-convert -w 32 -h 32 fairezr.svg -o "$full_colour"
convert "$full_colour" +dither -colors 16 -strip PNG8:hicolor/32x32/apps/fairezr.png
# The same picture as XPM source for the program, which decodes it without Qt's image plugins.
convert hicolor/32x32/apps/fairezr.png xpm:- |
    sed -e 's/^static \(const \)\{0,1\}char \*[A-Za-z_]*\[\]/static const char* const fairezr_icon_xpm[]/' >../../app/fairezr_icon.xpm

# The Windows program icon: the same pictures in one .ico, for the executables' resources.
convert hicolor/32x32/apps/fairezr.png hicolor/48x48/apps/fairezr.png hicolor/256x256/apps/fairezr.png fairezr.ico
