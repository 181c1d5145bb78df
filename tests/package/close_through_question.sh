#!/usr/bin/env bash
# Starts PROGRAM under openbox in an X server of its own, sees its main window by its caption,
# asks the window manager to close it, answers the close question with Enter ("Oui", the
# default button) and checks that the program then ends with status 0.
# Prints one "ok:" or "FAILED:" line per check, then "N passed, N failed"; exits non-zero when
# a check failed.
#
# usage: close_through_question.sh PROGRAM WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../desktop/x11_session.sh"
inside_x_server "$@"
program=$1
work_dir=$2
question_caption="Avertissement"

pid=""
window_manager=""
stop_started_processes() {
    local started
    for started in $pid $window_manager; do
        kill "$started" 2>/dev/null || true
    done
}
trap stop_started_processes EXIT

has_icon_of_32_pixels() {
    local icons
    icons=$(xprop -id "$1" _NET_WM_ICON)
    grep -q 'Icon (32 x 32)' <<<"$icons"
}
program_running() {
    kill -0 "$pid" 2>/dev/null
}

started=yes
start_window_manager || started=no
check "openbox runs on the X server" [ "$started" = yes ]
[ "$started" = yes ] || give_up

runtime_dir="$work_dir/runtime"
mkdir -m 700 "$runtime_dir"
XDG_RUNTIME_DIR=$runtime_dir "$program" >"$work_dir/program.log" 2>&1 &
pid=$!

window=$(wait_for_window "$FAIREZR_CAPTION") || window=""
check "$program shows a window captioned \"$FAIREZR_CAPTION\"" [ -n "$window" ]
if [ -z "$window" ]; then
    cat "$work_dir/program.log"
    give_up
fi
check "the window carries a 32 x 32 icon" has_icon_of_32_pixels "$window"
# Its desktop entry is named after the program and claims windows of that class.
window_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"$/\2/p')
check "the window's class is the program's name, $(basename "$program") (got $window_class)" \
    [ "$window_class" = "$(basename "$program")" ]

wmctrl -i -c "$window"
question=$(wait_for_window "$question_caption" 10) || question=""
check "closing the window asks the question \"$question_caption\"" [ -n "$question" ]
[ -n "$question" ] || give_up
check "the program waits for the answer" program_running

xdotool windowactivate --sync "$question" key --clearmodifiers Return
wait_for_exit "$pid" 10
[ "$exit_code" -eq 124 ] || pid=""
check "answering Enter (Oui) ends the program with status 0" [ "$exit_code" -eq 0 ]
if [ "$exit_code" -ne 0 ]; then
    echo "the program's status: $exit_code (124: still running after 10 s)"
    cat "$work_dir/program.log"
fi
finish
