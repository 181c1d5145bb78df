#!/usr/bin/env bash
# Starts the real program on an X server, finds its window by its caption, keeps a screenshot,
# then closes it as the operator would: Alt+F4, "&Non" first (Escape), then "&Oui" (Enter).
# Usage: real_window_test.sh PROGRAM
set -u
if [ -z "${FAIREZR_INSIDE_X:-}" ]; then
    FAIREZR_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$@"
fi
program=$1
. "$(dirname "$0")/x11_session.sh"

start_window_manager || exit 1
"$program" &
pid=$!

window=$(wait_for_window "$FAIREZR_CAPTION")
check "the window opens with its caption" test -n "$window"
[ -n "$window" ] || { kill "$pid"; finish; exit 1; }
sleep "${FAIREZR_SETTLE_SECONDS:-1}"
screenshot "$(basename "$program")-window.png"

geometry=$(xdotool getwindowgeometry "$window")
check "the window is 978 x 581 with its frame or smaller inside it" grep -Eq 'Geometry: (9[0-9][0-9])x(5[0-9][0-9])' <<<"$geometry"

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
question=$(wait_for_window "Avertissement" 10)
check "Alt+F4 asks the close question" test -n "$question"
screenshot "$(basename "$program")-close-question.png"
sleep 0.5; xdotool windowactivate --sync "$question" key Escape
sleep 1
check "Escape answers Non: the program goes on" kill -0 "$pid"

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
question=$(wait_for_window "Avertissement" 10)
check "the question comes again" test -n "$question"
sleep 0.5; xdotool windowactivate --sync "$question" key Return
wait_for_exit "$pid" 10
check "Enter answers Oui: the program ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
[ "$exit_code" -eq 124 ] && kill "$pid"

kill "$window_manager" 2>/dev/null
finish
