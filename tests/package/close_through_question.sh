#!/bin/sh
# Runs inside an X server (xvfb-run): starts PROGRAM under openbox, sees its main window by
# its caption, asks the window manager to close it, answers the close question with Enter
# ("Oui", the default button) and checks that the program then ends with status 0.
# Prints one PASS: or FAIL: line per check.
#
# usage: close_through_question.sh PROGRAM WORK_DIR
set -u

program=$1
work_dir=$2
caption="MESURE de ROAD BOOK AVEC PRISE de REPERES pour RECALAGE du TRIP"
question_caption="Avertissement"

pass() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; }

wm_pid=""
program_pid=""
stop_started_processes() {
    for pid in $program_pid $wm_pid; do
        kill "$pid" 2>/dev/null
    done
}
trap stop_started_processes EXIT

# wait_until SECONDS COMMAND...: retries the command every 0.2 s until it succeeds or time runs out.
wait_until() {
    tries=$(($1 * 5))
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.2
    done
}
visible_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .
}
program_running() {
    kill -0 "$program_pid" 2>/dev/null
}
program_ended() {
    ! program_running
}

openbox >"$work_dir/openbox.log" 2>&1 &
wm_pid=$!
if ! wait_until 10 wmctrl -m >/dev/null 2>&1; then
    fail "openbox runs on the X server"
    exit 1
fi

runtime_dir="$work_dir/runtime"
mkdir -m 700 "$runtime_dir"
XDG_RUNTIME_DIR=$runtime_dir "$program" >"$work_dir/program.log" 2>&1 &
program_pid=$!

if ! window=$(wait_until 20 visible_window "$caption"); then
    fail "$program shows a window captioned \"$caption\""
    cat "$work_dir/program.log"
    exit 1
fi
pass "$program shows a window captioned \"$caption\""

if xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)'; then
    pass "the window carries a 32 x 32 icon"
else
    fail "the window carries a 32 x 32 icon"
fi

wmctrl -i -c "$window"
if ! question=$(wait_until 10 visible_window "$question_caption"); then
    fail "closing the window asks the question \"$question_caption\""
    exit 1
fi
pass "closing the window asks the question \"$question_caption\""
if program_running; then
    pass "the program waits for the answer"
else
    fail "the program waits for the answer"
fi

xdotool windowactivate --sync "$question" key --clearmodifiers Return
if ! wait_until 10 program_ended; then
    fail "answering Enter (Oui) ends the program"
    exit 1
fi
wait "$program_pid"
status=$?
program_pid=""
if [ "$status" -eq 0 ]; then
    pass "answering Enter (Oui) ends the program with status 0"
else
    fail "answering Enter (Oui) ends the program with status 0 (it gave $status)"
    cat "$work_dir/program.log"
fi
