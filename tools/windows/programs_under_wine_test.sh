#!/usr/bin/env bash
# The deployed Windows programs under Wine, in a window on an X server with openbox, as an
# operator starts them: fairezr-sim.exe drives at 50 km/h, its USB square turns green and the
# live distance moves; fairezr.exe starts on the real HID layer with no sensor attached; each
# closes on Alt+F4 and "&Oui". Screenshots and the programs' standard error go to the artifacts
# folder.
#
# Usage: programs_under_wine_test.sh DEPLOY_DIR ARTIFACTS_DIR
# The Wine variables (WINEPREFIX and the others of lib/wine.sh) must be set already.
# Prints "N passed, N failed" last and exits non-zero when a check failed.
set -u
if [ -z "${FAIREZR_INSIDE_X:-}" ]; then
    FAIREZR_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$@"
fi
deploy_dir=$1
export FAIREZR_TEST_ARTIFACTS=$2
repo_dir=$(cd "$(dirname "$0")/../.." && pwd)
# The helpers of the Linux window tests: checks, waiting for a window by its caption, screenshots.
# shellcheck source=SCRIPTDIR/../../tests/desktop/x11_session.sh
. "$repo_dir/tests/desktop/x11_session.sh"

# The USB square's colours (its 25 px panel shows 23 x 23 px of colour), and the area of the
# window where the live distance is drawn.
readonly connected_green='rgb(0,128,0)'
readonly square_pixels=400
readonly distance_area=400x50+0+0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pixels_of COLOUR IMAGE: how many pixels of IMAGE are exactly COLOUR.
pixels_of() {
    convert "$2" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# window_shot WINDOW FILE: the window's client area alone, for counting its pixels.
window_shot() {
    import -window "$1" "$2"
}

# wait_for_green WINDOW: true once the window shows the USB square in green, within 30 s.
wait_for_green() {
    local count
    for _ in $(seq 60); do
        window_shot "$1" "$work/green.png" 2>/dev/null &&
            count=$(pixels_of "$connected_green" "$work/green.png") &&
            [ "$count" -ge "$square_pixels" ] && return 0
        sleep 0.5
    done
    return 1
}

# distance_moves WINDOW: true when the distance area differs between two shots 1.5 s apart.
distance_moves() {
    window_shot "$1" "$work/before.png" && sleep 1.5 && window_shot "$1" "$work/after.png" || return 1
    [ "$(convert "$work/before.png" -crop "$distance_area" +repage rgb:- | sha256sum)" != \
        "$(convert "$work/after.png" -crop "$distance_area" +repage rgb:- | sha256sum)" ]
}

# close_with_oui NAME PID WINDOW: Alt+F4, the close question, Enter; the program must end with 0.
close_with_oui() {
    local name=$1 pid=$2 window=$3
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
    local question
    question=$(wait_for_window "Avertissement" 20)
    check "$name: Alt+F4 asks the close question" test -n "$question"
    if [ -n "$question" ]; then
        screenshot "$name-close-question.png"
        sleep 0.5
        xdotool windowactivate --sync "$question" key Return
    fi
    wait_for_exit "$pid" 20
    check "$name: Enter answers Oui, the program ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
    [ "$exit_code" -ne 124 ] || kill "$pid"
}

start_window_manager || exit 1

wine "$deploy_dir/fairezr-sim.exe" --script 'Z:\nonexistent\zone.script' 2>"$work/errors.txt"
status=$?
check "fairezr-sim.exe: a script that cannot be opened ends the program with exit code 2 (got $status)" \
    test "$status" -eq 2
check "fairezr-sim.exe: ... and says why on standard error" \
    grep -q '^cannot open the script Z:\\nonexistent\\zone.script: ' "$work/errors.txt"

# Qt's and Wine's messages go to a file per program: Wine lacks calls that Qt tries first.
wine "$deploy_dir/fairezr-sim.exe" 2>"$artifacts/fairezr-sim.exe-stderr.txt" &
pid=$!
window=$(wait_for_window "$FAIREZR_CAPTION" 30)
check "fairezr-sim.exe: the window opens with its caption" test -n "$window"
if [ -n "$window" ]; then
    check "fairezr-sim.exe: the simulated sensor connects, the USB square turns green" wait_for_green "$window"
    check "fairezr-sim.exe: the live distance moves" distance_moves "$window"
    screenshot "fairezr-sim.exe-window.png"
    close_with_oui fairezr-sim.exe "$pid" "$window"
else
    kill "$pid"
fi

wine "$deploy_dir/fairezr.exe" 2>"$artifacts/fairezr.exe-stderr.txt" &
pid=$!
window=$(wait_for_window "$FAIREZR_CAPTION" 30)
check "fairezr.exe: the window opens with its caption" test -n "$window"
if [ -n "$window" ]; then
    sleep 2
    window_shot "$window" "$work/no-sensor.png"
    check "fairezr.exe: with no sensor attached the USB square is not green" \
        test "$(pixels_of "$connected_green" "$work/no-sensor.png")" -eq 0
    screenshot "fairezr.exe-window.png"
    close_with_oui fairezr.exe "$pid" "$window"
else
    kill "$pid"
fi

kill "$window_manager" 2>/dev/null
finish
