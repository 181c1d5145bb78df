# shellcheck shell=bash
# Checks of a Windows program's window under Wine, as an operator sees it. Sourced, after
# tests/desktop/x11_session.sh (check, wait_for_window, wait_for_exit, wait_for_green,
# live_distance_of, screenshot), by a script
# that has set `work` to a scratch folder.
#
#   check_simulator_window NAME PID
#       fairezr-sim.exe, started as PID: its window opens with its caption, the simulated sensor
#       connects (the USB square turns green), the live distance moves, Alt+F4 asks the close
#       question and "Oui" ends the program with exit code 0; NAME starts each check's line
#   close_with_oui NAME PID WINDOW
#       the last of those checks alone
#   window_shot WINDOW FILE
# shellcheck disable=SC2154 # work is the sourcing script's, exit_code x11_session.sh's

# window_shot WINDOW FILE: the window's client area alone, for counting its pixels.
window_shot() {
    import -window "$1" "$2"
}

# distance_moves WINDOW: true when the distance area differs between two shots 1.5 s apart.
distance_moves() {
    window_shot "$1" "$work/before.png" && sleep 1.5 && window_shot "$1" "$work/after.png" || return 1
    [ "$(live_distance_of "$work/before.png")" != "$(live_distance_of "$work/after.png")" ]
}

close_with_oui() {
    local name=$1 pid=$2 window=$3
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
    local question
    question=$(wait_for_window "Avertissement" 20) || true
    check "$name: Alt+F4 asks the close question" test -n "$question"
    if [ -n "$question" ]; then
        screenshot "${name// /-}-close-question.png"
        answer "$question" Return || echo "$name: the close question is still open" >&2
    fi
    wait_for_exit "$pid" 20 || true
    check "$name: Enter answers Oui, the program ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
    [ "$exit_code" -ne 124 ] || kill "$pid" 2>/dev/null || true
}

check_simulator_window() {
    local name=$1 pid=$2 window
    window=$(wait_for_window "$FAIREZR_SIMULATOR_CAPTION" 30) || true
    check "$name: the window opens with its caption" test -n "$window"
    if [ -z "$window" ]; then
        kill "$pid" 2>/dev/null || true
        return
    fi
    check "$name: the simulated sensor connects, the USB square turns green" wait_for_green "$window" 30 "$work/green.png"
    check "$name: the live distance moves" distance_moves "$window"
    screenshot "${name// /-}-window.png"
    close_with_oui "$name" "$pid" "$window"
}
