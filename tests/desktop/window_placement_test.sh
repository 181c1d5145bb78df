#!/usr/bin/env bash
# The window on the desktops a navigator may have: each row of the table below is a desktop, a
# window manager on a screen of a size, at a scale (Xft.dpi, what a desktop's scale setting
# sets), with panels along its edges that keep their strip of the screen for themselves. On
# each the window must lie inside the screen's work area (the screen less its panels), its
# caption bar on screen: centred there at 978 x 581 (scaled) when that fits, else as large as
# the work area, and then the part of the controls it cannot show must scroll into view.
#
# Usage: window_placement_test.sh PROGRAM
set -euo pipefail

# window manager's command line | screen | Xft.dpi | panels, EDGE:HEIGHT in screen pixels
desktops=(
    "openbox --sm-disable|1280x1024|96|top:28"
    "openbox --sm-disable|1024x600|96|top:28 bottom:28"
    "openbox --sm-disable|1024x600|120|top:28 bottom:28"
    "openbox --sm-disable|1024x600|120|"
    "metacity|1024x600|96|top:28 bottom:28"
    "metacity|1024x600|120|top:28 bottom:28"
)

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
program=$1

# Each desktop in an X server of its own; the summary adds up their checks.
. "$(dirname "$0")/x11_session.sh"
if [ $# -eq 1 ]; then
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    for desktop in "${desktops[@]}"; do
        IFS='|' read -r _ screen _ _ <<<"$desktop"
        echo "--- desktop: $desktop"
        xvfb-run -a -s "-screen 0 ${screen}x24 -dpi 96" "$0" "$program" "$desktop" >"$log" 2>&1 || true
        cat "$log"
        count_checks_of "$log"
    done
    finish
    exit
fi

IFS='|' read -r window_manager_command screen dpi panels <<<"$2"

started=()
clean_up() {
    local started_pid
    for started_pid in "${started[@]}"; do kill "$started_pid" 2>/dev/null || true; done
}
trap clean_up EXIT

read -r screen_width screen_height <<<"${screen/x/ }"
top=0
bottom=0
# A panel: a dock window along the edge, the screen's width, that keeps its strip for itself
# (_NET_WM_STRUT_PARTIAL: left, right, top, bottom, then where each runs along its edge).
open_panel() { # open_panel EDGE HEIGHT
    local edge=$1 height=$2 y=0 strut panel
    if [ "$edge" = top ]; then
        strut="0, 0, $height, 0, 0, 0, 0, 0, 0, $((screen_width - 1)), 0, 0"
    else
        y=$((screen_height - height))
        strut="0, 0, 0, $height, 0, 0, 0, 0, 0, 0, 0, $((screen_width - 1))"
    fi
    xmessage -title "panel $edge" -geometry "${screen_width}x$height+0+$y" -buttons "" " " >/dev/null 2>&1 &
    started+=($!)
    panel=$(wait_for_window "panel $edge" 10) || return 1
    xprop -id "$panel" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
    xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "$strut"
}
for panel in $panels; do
    edge=${panel%%:*}
    height=${panel#*:}
    open_panel "$edge" "$height" || { echo "the $edge panel did not open" >&2; exit 1; }
    if [ "$edge" = top ]; then top=$height; else bottom=$height; fi
done
# The window manager after the panels, as it takes a panel's strip only once it is fully started:
# it finds them when it starts. Its connection then keeps the server from resetting the
# resources that the scale is set in.
# shellcheck disable=SC2086 # the command line is words
$window_manager_command >/dev/null 2>&1 &
started+=($!)
eventually 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 ||
    { echo "$window_manager_command did not start" >&2; exit 1; }
echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
work_area="0 $top $screen_width $((screen_height - top - bottom))"
current_work_area() { xprop -root _NET_WORKAREA | sed -n 's/.*= //; s/,//gp' | cut -d' ' -f1-4; }
has_work_area() { [ "$(current_work_area)" = "$work_area" ]; }
eventually 10 has_work_area || true
check "the panels leave the work area $work_area (got $(current_work_area))" has_work_area
read -r area_x area_y area_width area_height <<<"$work_area"

"$program" 2>"$artifacts/placement-$dpi-$screen-stderr.txt" &
pid=$!
started+=("$pid")
window=$(wait_for_window "$FAIREZR_CAPTION") || window=""
check "the window opens" test -n "$window"
if [ -z "$window" ]; then
    finish
    exit
fi

# The outer size the design asks for at this scale, in screen pixels, and where it goes: a
# screen pixel or two either way at a scale that makes fractions of them.
wanted_width=$(((978 * dpi + 48) / 96))
wanted_height=$(((581 * dpi + 48) / 96))
width=$((wanted_width < area_width ? wanted_width : area_width))
height=$((wanted_height < area_height ? wanted_height : area_height))
expected="$((area_x + (area_width - width) / 2)) $((area_y + (area_height - height) / 2)) $width $height"
slack=$((dpi == 96 ? 0 : 2))
near() { # near "X Y W H" "X Y W H": each within the slack
    local a b i
    read -ra a <<<"$1"
    read -ra b <<<"$2"
    for i in 0 1 2 3; do
        [ $((a[i] - b[i])) -le "$slack" ] && [ $((b[i] - a[i])) -le "$slack" ] || return 1
    done
}
placed() { near "$(outer_geometry "$window")" "$expected"; }
eventually 10 placed || true
outer=$(outer_geometry "$window")
read -r x y w h <<<"$outer"
screenshot "placement-${window_manager_command%% *}-$screen-$dpi-${panels// /-}.png"
check "the window with its frame is at $expected, ±$slack px (got $outer)" placed
check "its caption bar is inside the work area: top $y ≥ $area_y, left $x ≥ $area_x" \
    test "$y" -ge "$area_y" -a "$x" -ge "$area_x"
check "its bottom and right edges are inside the work area: $((y + h)) ≤ $((area_y + area_height)), $((x + w)) ≤ $((area_x + area_width))" \
    test $((y + h)) -le $((area_y + area_height)) -a $((x + w)) -le $((area_x + area_width))

# The wheel over "DIST :" (a label, which passes the wheel on to the scroll area) scrolls the
# controls when they do not fit: the window's picture changes.
picture_changed() {
    import -window "$window" "$artifacts/placement-after.png" || return 1
    local status=0
    compare -metric AE "$artifacts/placement-before.png" "$artifacts/placement-after.png" null: 2>/dev/null || status=$?
    [ "$status" -eq 1 ]
}
scrolls() { # scrolls BUTTON: true when a turn of the wheel (4 to 7) moves the controls
    xdotool mousemove --window "$window" $((40 * dpi / 96)) $((25 * dpi / 96))
    import -window "$window" "$artifacts/placement-before.png"
    xdotool click "$1"
    eventually 3 picture_changed
}
if [ "$height" -lt "$wanted_height" ]; then
    check "the controls below the window scroll into view (vertical scroll bar)" scrolls 5
fi
if [ "$width" -lt "$wanted_width" ]; then
    check "the controls right of the window scroll into view (horizontal scroll bar)" scrolls 7
fi
finish
