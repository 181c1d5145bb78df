#!/usr/bin/env bash
# A zone worked from the keyboard in the real window, as a navigator in a moving car would:
# Tab and Shift+Tab go round the controls with no stop on anything unseen, Enter clicks the
# focused push button, a comment pasted with a line break stays one line, and a stray key after
# a validation lands nowhere (not on the export button). The ZR file must hold what was meant.
# Usage: keyboard_zone_test.sh FAIREZR-SIM
set -euo pipefail
. "$(dirname "$0")/x11_session.sh"
inside_x_server "$@"
program=$1
# shellcheck source=SCRIPTDIR/operator_actions.sh
. "$(dirname "$0")/operator_actions.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One frame: every landmark is 00412, and a true length of 412 corrects nothing. It comes 6 s
# after the sensor is read, once the live distance before it is noted.
cat >"$work/zone.script" <<'SCRIPT'
plug
list-changed
wait-read
pause 6000
frame 412
SCRIPT

start_window_manager || exit 1
open_program "$program" --script "$work/zone.script"
note_live_distance
sleep 1

key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# new_window_opens SECONDS: true when a window other than the main window becomes active.
new_window_opens() {
    local active
    for _ in $(seq $(($1 * 10))); do
        active=$(xdotool getactivewindow 2>/dev/null)
        [ -n "$active" ] && [ "$active" != "$window" ] && return 0
        sleep 0.1
    done
    return 1
}

# The focus starts on apropos. With five controls closed the cycle is apropos, Memo1, Memo2,
# Button1, Memo3, CheckBox1: six presses of Tab, or of Shift+Tab, come round to apropos, where
# Enter opens the about box.
about_box_opens() {
    key Return
    wait_for_window "$(basename "$program")" 5 >/dev/null || return 1
    key Escape
}
key Tab Tab Tab Tab Tab Tab
check "six presses of Tab come round to apropos, where Enter opens the about box" about_box_opens
key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
check "six presses of Shift+Tab come round to apropos too" about_box_opens

# apropos, Memo1, Memo2, Button1: Enter captures; the comment is pasted with a line break.
check "the live distance shows the sensor's frame" wait_for_next_frame
key Tab Tab Tab
key Return
printf 'AVANT\nAPRES' | xclip -selection clipboard
key ctrl+v
key Tab
key Return

# The length from the keyboard; Tab goes on to the correction, which Enter starts.
click_at "${length_field[@]}"
xdotool type --delay 20 "412"
key Tab
key Return

# A second landmark with the mouse. A stray Space after its validation must open nothing.
click_at "${capture_button[@]}"
xdotool type --delay 20 "PONT"
click_at "${validate_button[@]}"
xdotool key space
if new_window_opens 2; then
    check "a stray Space after VALIDER opens no dialog" false
    key Escape
else
    check "a stray Space after VALIDER opens no dialog" true
fi

# The correction again, then Shift+Tab back past the length field and Memo3 to the export.
click_at "${length_field[@]}"
key Tab
key Return
key shift+Tab shift+Tab shift+Tab
key Return
if new_window_opens 10; then
    sleep 0.5
    screenshot "keyboard-zone-file-dialog.png"
    xdotool type --delay 10 "$work/zone"
    key Return
    check "Enter on ENREGISTRER ZR opens the file dialog" true
else
    check "Enter on ENREGISTRER ZR opens the file dialog" false
fi
eventually 5 test -f "$work/zone.txt" || true
expected=$(printf '00412 AVANT APRES\r\n00412 PONT\r\n\r\n00412\r\n00412\r\n\r\nAVANT APRES\r\nPONT\r\n' | od -An -tx1)
check "the ZR file holds both landmarks, the pasted comment on one line" \
    test "$(od -An -tx1 "$work/zone.txt" 2>/dev/null)" = "$expected"
[ -f "$work/zone.txt" ] && cp "$work/zone.txt" "$artifacts/keyboard-zone.txt"

check "Alt+F4 asks the close question" close_with_oui "$pid"
check "Enter answers Oui: the program ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
[ "$exit_code" -eq 124 ] && kill "$pid"
kill "$window_manager" 2>/dev/null || true
finish
