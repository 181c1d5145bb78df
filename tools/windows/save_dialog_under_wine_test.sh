#!/usr/bin/env bash
# The file-save dialog of the deployed fairezr-sim.exe under Wine, as an operator meets it over
# two zones: the first ZR file is saved under a full name typed into the system's dialog; at the
# second export the dialog must open in that file's folder with its name, so that Enter alone
# writes the second zone where the first went, never into the program's current folder.
# Screenshots of both dialogs go to the artifacts folder.
#
# Usage: save_dialog_under_wine_test.sh DEPLOY_DIR ARTIFACTS_DIR
# The Wine variables (WINEPREFIX and the others of lib/wine.sh) must be set already.
# Prints "N passed, N failed" last and exits non-zero when a check failed.
set -u
export FAIREZR_TEST_ARTIFACTS=$2
repo_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=SCRIPTDIR/../../tests/desktop/x11_session.sh
. "$repo_dir/tests/desktop/x11_session.sh"
inside_x_server "$@"
deploy_dir=$(cd "$1" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/current" "$work/zones"

# windows_path PATH: the name Wine gives a Linux path, on its drive Z:.
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# crlf_bytes TEXT: the bytes of TEXT with every \n as CR LF, in hexadecimal, to compare files.
crlf_bytes() {
    printf '%s' "$1" | sed 's/$/\r/' | od -An -tx1 | tr -d ' \n'
}
file_bytes() {
    od -An -tx1 "$1" 2>/dev/null | tr -d ' \n'
}

cat >"$work/zone.script" <<'SCRIPT'
plug
list-changed
wait-read
frame 2000
SCRIPT

start_window_manager || exit 1
# The program's current folder is a folder of its own, which must stay empty.
(cd "$work/current" && exec wine "$deploy_dir/fairezr-sim.exe" --script "$(windows_path "$work/zone.script")") \
    2>"$artifacts/save-dialog-fairezr-sim.exe-stderr.txt" &
pid=$!
window=$(wait_for_window "$FAIREZR_CAPTION" 30)
check "fairezr-sim.exe: the window opens" test -n "$window"
[ -n "$window" ] || {
    kill "$pid"
    give_up
}
xdotool windowactivate --sync "$window"
sleep 3

# open_save_dialog SCREENSHOT: clicks ENREGISTRER ZR and prints the dialog's window id.
open_save_dialog() {
    click_at "${export_button[@]}"
    local dialog
    for _ in $(seq 150); do
        dialog=$(xdotool getactivewindow 2>/dev/null)
        if [ -n "$dialog" ] && [ "$dialog" != "$window" ]; then
            sleep 1
            screenshot "$1" >/dev/null
            echo "$dialog"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# wait_for_content FILE BYTES: true once FILE holds BYTES, within 10 s.
wait_for_content() {
    for _ in $(seq 100); do
        [ "$(file_bytes "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

click_at "${capture_button[@]}"
xdotool type --delay 20 "POTEAU"
click_at "${validate_button[@]}"
click_at "${length_field[@]}"
xdotool type --delay 20 "2100"
click_at "${correct_button[@]}"

first=$work/zones/premiere.txt
dialog=$(open_save_dialog "save-dialog-first.png")
check "the first export opens the save dialog" test -n "$dialog"
if [ -n "$dialog" ]; then
    # A full name typed without its extension: the dialog adds txt.
    xdotool type --delay 20 "$(windows_path "$work/zones/premiere")"
    xdotool key Return
fi
check "the first zone is written under the full name typed" \
    wait_for_content "$first" "$(crlf_bytes $'02100 POTEAU\n\n02000\n\nPOTEAU\n')"

# The second export, with no correction between: the old landmark count on empty lists.
dialog=$(open_save_dialog "save-dialog-second.png")
check "the second export opens the save dialog" test -n "$dialog"
[ -n "$dialog" ] && xdotool key Return
check "Enter in the second dialog writes over the first zone's file, in its folder" \
    wait_for_content "$first" "$(crlf_bytes $' \n\n\n\n\n')"
left=$(find "$work/current" -mindepth 1 -printf '%f ')
check "nothing is written in the program's current folder${left:+ (found: $left)}" test -z "$left"

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
question=$(wait_for_window "Avertissement" 20)
check "Alt+F4 asks the close question" test -n "$question"
if [ -n "$question" ]; then
    answer "$question" Return || echo "the close question is still open" >&2
fi
wait_for_exit "$pid" 20
check "fairezr-sim.exe ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
[ "$exit_code" -ne 124 ] || kill "$pid"

kill "$window_manager" 2>/dev/null
finish
