#!/usr/bin/env bash
# The end of the user's session under a real X session manager, xsm: the program runs as a
# client of the session, and xsm's "Shutdown" asks it, as a log-off would. The close question
# comes; "&Non" (Escape) must cancel the shutdown and leave the program running, and at the
# next shutdown "&Oui" (Enter) lets the session end: the question is asked once, the program
# ends with exit code 0 and xsm finishes. xsm's protocol log (-verbose) shows what the session
# manager was told.
# Usage: session_end_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/x11_session.sh"
inside_x_server "$@"
program=$1

work=$(mktemp -d)
xsm_pid=""
cleanup() {
    if [ -f "$work/program.pid" ]; then kill "$(cat "$work/program.pid")" 2>/dev/null || true; fi
    if [ -n "$xsm_pid" ]; then kill "$xsm_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# xsm starts the session's clients from ~/.xsmstartup: here the program alone, through a
# launcher that keeps its process id and its exit code.
mkdir "$work/home"
cat >"$work/client.sh" <<CLIENT
#!/usr/bin/env bash
"$program" &
echo \$! >"$work/program.pid"
wait \$!
echo \$? >"$work/exit-code"
CLIENT
chmod +x "$work/client.sh"
echo "$work/client.sh" >"$work/home/.xsmstartup"

# windows_in WINDOW: "X Y WIDTH HEIGHT" of every window inside WINDOW, in screen pixels.
windows_in() {
    xwininfo -tree -id "$1" |
        sed -nE 's/^ +0x[0-9a-f]+ .* ([0-9]+)x([0-9]+)[+-][0-9]+[+-][0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+)$/\3 \4 \1 \2/p'
}

# popped_up_menu: "X Y WIDTH HEIGHT" of the menu on screen (the one viewable override-redirect window).
popped_up_menu() {
    local id info
    for id in $(xwininfo -root -children | sed -nE 's/^ +(0x[0-9a-f]+) .*/\1/p'); do
        info=$(xwininfo -id "$id")
        if grep -q 'Override Redirect State: yes' <<<"$info" && grep -q 'Map State: IsViewable' <<<"$info"; then
            awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                 /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}' <<<"$info"
            return 0
        fi
    done
    return 1
}

# shutdown_session: xsm's Shutdown button, "With Checkpoint" in its menu, then "Shutdown" in the
# dialog, whose defaults are those of a log-off: save type Both, interact style Any.
shutdown_session() {
    local main dialog x y width height
    main=$(wait_for_window 'xsm: .*' 10) || return 1
    # Shutdown is the last of the main window's four buttons, at the bottom right.
    read -r x y width height < <(windows_in "$main" | awk '{print $1 + $2, $0}' | sort -n | tail -n 1 | cut -d' ' -f2-)
    xdotool windowactivate --sync "$main"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) mousedown 1
    eventually 5 popped_up_menu >/dev/null || { xdotool mouseup 1; return 1; }
    read -r x y width height < <(popped_up_menu)
    # "With Checkpoint", the first of the menu's two entries.
    xdotool mousemove $((x + width / 2)) $((y + height / 4)) sleep 0.3 mouseup 1
    dialog=$(wait_for_window 'Shutdown' 10) || return 1
    # The session's name, then the dialog's Shutdown button: the first of its bottom row.
    xdotool windowactivate --sync "$dialog"
    sleep 0.3
    xdotool type zr
    read -r x y width height < <(windows_in "$dialog" | sort -k2,2nr -k1,1n | head -n 1)
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
}

# interactions_done: xsm's log of the program's INTERACT DONE messages, one line each.
interactions_done() { grep -o 'received INTERACT DONE \[Cancel Shutdown = [A-Za-z]*\]' "$work/xsm.log"; }
interactions_done_are() { test "$(interactions_done | wc -l)" -ge "$1"; }
xsm_sent() { grep -q "sent $1" "$work/xsm.log"; }
program_runs() { kill -0 "$(cat "$work/program.pid" 2>/dev/null)" 2>/dev/null; }

start_window_manager || exit 1
HOME="$work/home" stdbuf -oL xsm -verbose >"$work/xsm.log" 2>&1 &
xsm_pid=$!
window=$(wait_for_window "$FAIREZR_CAPTION") || window=""
check "xsm starts the program in its session" test -n "$window"
[ -n "$window" ] || { cp "$work/xsm.log" "$artifacts/session-end-xsm.log"; give_up; }
sleep 1

check "xsm's Shutdown is asked for" shutdown_session
question=$(wait_for_window "Avertissement" 10) || question=""
check "the shutdown asks the close question" test -n "$question"
screenshot "session-end-question.png"
if [ -n "$question" ]; then sleep 0.5; press "$question" Escape; fi
eventually 10 interactions_done_are 1 || true
check "Non cancels the shutdown as the interaction ends (xsm got: $(interactions_done | head -n 1))" \
    test "$(interactions_done | head -n 1)" = 'received INTERACT DONE [Cancel Shutdown = True]'
check "xsm tells its clients that the shutdown is cancelled" eventually 5 xsm_sent 'SHUTDOWN CANCELLED'
sleep 1
check "the program goes on" program_runs
check "xsm has not ended the program" test "$(xsm_sent DIE && echo sent)" = ""
screenshot "session-end-after-non.png"
cp "$work/xsm.log" "$artifacts/session-end-xsm-after-non.log"
# A client that cancels is one whose save did not succeed: xsm says so in a box of its own.
failure=$(wait_for_window "Save Failure" 5) || failure=""
if [ -n "$failure" ]; then
    # Raised first: the main window, which got the focus back from its close question, may
    # cover it.
    xdotool windowactivate --sync "$failure"
    read -r x y width height < <(windows_in "$failure" | sort -k2,2nr -k1,1n | head -n 1)
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
    sleep 1
fi
check "the program still goes on" program_runs

check "xsm's Shutdown is asked for again" shutdown_session
question=$(wait_for_window "Avertissement" 10) || question=""
check "the close question comes again" test -n "$question"
if [ -n "$question" ]; then sleep 0.5; press "$question" Return; fi
eventually 10 interactions_done_are 2 || true
check "Oui lets the shutdown go on (xsm got: $(interactions_done | sed -n 2p))" \
    test "$(interactions_done | sed -n 2p)" = 'received INTERACT DONE [Cancel Shutdown = False]'
eventually 10 test -f "$work/exit-code" || true
check "the program ends with exit code 0, asking once (got $(cat "$work/exit-code" 2>/dev/null))" \
    test "$(cat "$work/exit-code" 2>/dev/null)" = 0
wait_for_exit "$xsm_pid" 10
check "xsm ends the session" test "$exit_code" -ne 124
[ "$exit_code" -eq 124 ] || xsm_pid=""
cp "$work/xsm.log" "$artifacts/session-end-xsm.log"

kill "$window_manager" 2>/dev/null || true
finish
