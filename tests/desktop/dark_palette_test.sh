#!/usr/bin/env bash
# The real window on the system palettes of qt6ct's colour schemes, through its platform theme
# as a desktop sets it, measured on screenshots: on a dark scheme every coloured text (the blue
# and red labels) stands out from the window's background by at least 4.5:1; on a light one they
# are drawn in the design's colours.
#
# Usage: dark_palette_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/x11_session.sh"
inside_x_server "$@"
program=$1

# scheme (a file of /usr/share/qt6ct/colors) | dark or light
schemes=(
    "darker|dark"
    "waves|dark"
    "dusk|dark"
    "simple|light"
)
# control | left top width height in the window (the design's places, the window unscrolled) |
# its design colour
texts=(
    "Label4|8 8 97 37|#0000FF"
    "lab_kms|128 8 96 37|#0000FF"
    "Label9|392 0 116 24|#0000FF"
    "Label2|392 24 126 24|#0000FF"
    "Label10|805 0 116 24|#FF0000"
    "Label8|800 24 132 24|#FF0000"
    "Label12|152 504 188 24|#FF0000"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure SHOT LEFT TOP WIDTH HEIGHT: prints "TEXT BACKGROUND CONTRAST" of that area of SHOT: the
# background its commonest colour, the text the colour that differs from it most (WCAG's ratio).
measure() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -format %c histogram:info:- | awk '
        function channel(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : exp(2.4 * log((c + 0.055) / 1.055)) }
        function luminance(r, g, b) { return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b) }
        {
            count = $1 + 0
            match($0, /\( *[0-9]+, *[0-9]+, *[0-9]+/)
            split(substr($0, RSTART + 1, RLENGTH - 1), rgb, ",")
            match($0, /#[0-9A-Fa-f]+/)
            colour = toupper(substr($0, RSTART, 7))
            lum[colour] = luminance(rgb[1] + 0, rgb[2] + 0, rgb[3] + 0)
            if (count > most) { most = count; background = colour }
        }
        END {
            best = 1
            text = background
            for (colour in lum) {
                a = lum[colour]
                b = lum[background]
                ratio = a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05)
                if (ratio > best) { best = ratio; text = colour }
            }
            printf "%s %s %.2f\n", text, background, best
        }'
}

# nearly #RRGGBB #RRGGBB: the same colours but for a glyph's smoothing.
nearly() {
    local i a b
    for i in 1 3 5; do
        a=$((16#${1:i:2}))
        b=$((16#${2:i:2}))
        [ $((a - b)) -le 12 ] && [ $((b - a)) -le 12 ] || return 1
    done
}

start_window_manager || exit 1
for row in "${schemes[@]}"; do
    IFS='|' read -r scheme kind <<<"$row"
    mkdir -p "$work/$scheme/qt6ct"
    printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/%s.conf\ncustom_palette=true\n' "$scheme" \
        >"$work/$scheme/qt6ct/qt6ct.conf"
    XDG_CONFIG_HOME=$work/$scheme QT_QPA_PLATFORMTHEME=qt6ct "$program" 2>"$work/$scheme-stderr.txt" &
    pid=$!
    window=$(wait_for_window "$FAIREZR_CAPTION") || window=""
    check "$scheme: the window opens" test -n "$window"
    if [ -n "$window" ]; then
        # Shot once the live distance is drawn: the window's picture no longer blank there.
        drawn() { import -window "$window" "$work/$scheme.png" && [ "$(measure "$work/$scheme.png" 128 8 96 37 | cut -d' ' -f3)" != 1.00 ]; }
        eventually 10 drawn || true
        cp "$work/$scheme.png" "$artifacts/palette-$scheme.png"
        for text in "${texts[@]}"; do
            IFS='|' read -r control area designed <<<"$text"
            # shellcheck disable=SC2086 # the area is four numbers
            read -r colour background contrast < <(measure "$work/$scheme.png" $area)
            seen="$colour on $background, $contrast:1"
            if [ "$kind" = dark ]; then
                check "$scheme: $control stands out by 4.5:1 at least ($seen)" \
                    awk -v c="$contrast" 'BEGIN { exit !(c >= 4.5) }'
            else
                check "$scheme: $control is in the design's $designed ($seen)" nearly "$colour" "$designed"
            fi
        done
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
kill "$window_manager" 2>/dev/null || true
finish
