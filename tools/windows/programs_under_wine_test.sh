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
export FAIREZR_TEST_ARTIFACTS=$2
repo_dir=$(cd "$(dirname "$0")/../.." && pwd)
# The helpers of the Linux window tests: checks, waiting for a window by its caption, screenshots.
# shellcheck source=SCRIPTDIR/../../tests/desktop/x11_session.sh
. "$repo_dir/tests/desktop/x11_session.sh"
inside_x_server "$@"
deploy_dir=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/lib/window_checks.sh
. "$repo_dir/tools/windows/lib/window_checks.sh"

start_window_manager || exit 1

wine "$deploy_dir/fairezr-sim.exe" --script 'Z:\nonexistent\zone.script' 2>"$work/errors.txt"
status=$?
check "fairezr-sim.exe: a script that cannot be opened ends the program with exit code 2 (got $status)" \
    test "$status" -eq 2
check "fairezr-sim.exe: ... and says why on standard error" \
    grep -q '^cannot open the script Z:\\nonexistent\\zone.script: ' "$work/errors.txt"

# Qt's and Wine's messages go to a file per program: Wine lacks calls that Qt tries first.
wine "$deploy_dir/fairezr-sim.exe" 2>"$artifacts/fairezr-sim.exe-stderr.txt" &
check_simulator_window fairezr-sim.exe $!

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
