#!/usr/bin/env bash
# Starts PROGRAM under openbox in an X server of its own and presses F1 in its window: the
# installed navigator's guide GUIDE must open in the system's browser, here a stand-in for
# xdg-open, which Qt starts, that writes down what it is given. Then closes the program.
# Prints one "ok:" or "FAILED:" line per check, then "N passed, N failed"; exits non-zero when
# a check failed.
#
# usage: guide_on_f1.sh PROGRAM GUIDE WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../desktop/x11_session.sh"
inside_x_server "$@"
# shellcheck source=SCRIPTDIR/../desktop/operator_actions.sh
. "$(dirname "$0")/../desktop/operator_actions.sh"
program=$1
guide=$2
work_dir=$3

pid=""
window_manager=""
stop_started_processes() {
    local started
    for started in $pid $window_manager; do
        kill "$started" 2>/dev/null || true
    done
}
trap stop_started_processes EXIT

mkdir -p "$work_dir/browser" "$work_dir/guide-runtime"
chmod 700 "$work_dir/guide-runtime"
cat >"$work_dir/browser/xdg-open" <<STAND_IN
#!/bin/sh
printf '%s\\n' "\$@" >>"$work_dir/browser.txt"
STAND_IN
chmod +x "$work_dir/browser/xdg-open"

start_window_manager || give_up
PATH=$work_dir/browser:$PATH XDG_RUNTIME_DIR=$work_dir/guide-runtime "$program" >"$work_dir/guide-program.log" 2>&1 &
pid=$!
window=$(wait_for_window "$FAIREZR_CAPTION") || window=""
check "$program shows its window" [ -n "$window" ]
[ -n "$window" ] || give_up

press "$window" F1
check "F1 opens the installed guide $guide in the browser" \
    eventually 10 grep -qxF "file://$guide" "$work_dir/browser.txt"
exit_code=124
close_with_oui "$pid" || true
check "the program then closes through its question with status 0 (got $exit_code)" [ "$exit_code" -eq 0 ]
[ "$exit_code" -eq 124 ] || pid=""
finish
