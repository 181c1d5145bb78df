#!/usr/bin/env bash
# Starts the real program on an X server, finds its window by its caption, keeps a screenshot,
# then closes it as the operator would: Alt+F4, "&Non" first (Escape), then "&Oui" (Enter).
# Usage: real_window_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/x11_session.sh"
inside_x_server "$@"
program=$1
# shellcheck source=SCRIPTDIR/operator_actions.sh
. "$(dirname "$0")/operator_actions.sh"

start_window_manager || exit 1
open_program "$program"
sleep "${FAIREZR_SETTLE_SECONDS:-1}"
screenshot "$(basename "$program")-window.png"

# 978 x 581 with the frame openbox draws, centred on the screen.
read -r screen_width screen_height < <(xwininfo -root | awk '/^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print w, h}')
centred="$(((screen_width - 978) / 2)) $(((screen_height - 581) / 2)) 978 581"
framed() { xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '= [1-9]'; }
has_outer_geometry() { test "$(outer_geometry "$window")" = "$1"; }
check "openbox frames the window" framed
eventually 5 has_outer_geometry "$centred" || true
outer=$(outer_geometry "$window") || outer=""
check "the window is 978 x 581 with its frame, centred: $centred (got $outer)" test "$outer" = "$centred"

press "$window" alt+F4
question=$(wait_for_window "Avertissement" 20) || question=""
check "Alt+F4 asks the close question" test -n "$question"
[ -n "$question" ] || describe_windows
screenshot "$(basename "$program")-close-question.png"
if [ -n "$question" ]; then sleep 0.5; press "$question" Escape; fi
sleep 1
check "Escape answers Non: the program goes on" kill -0 "$pid"

check "Alt+F4 asks the question again" close_with_oui "$pid"
check "Enter answers Oui: the program ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
[ "$exit_code" -eq 124 ] && kill "$pid"

kill "$window_manager" 2>/dev/null || true
finish
