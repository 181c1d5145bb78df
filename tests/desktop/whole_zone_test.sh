#!/usr/bin/env bash
# A whole zone as the operator drives it, on the real program with the simulated sensor: three
# landmarks captured with the real buttons, the true length typed, the correction, and the export
# through the real file dialog. The ZR file must be the 125 bytes of the example zone.
# Usage: whole_zone_test.sh FAIREZR-SIM
set -u
if [ -z "${FAIREZR_INSIDE_X:-}" ]; then
    FAIREZR_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$@"
fi
program=$1
. "$(dirname "$0")/x11_session.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The frames come several seconds apart, so that each capture falls between two of them.
cat >"$work/zone.script" <<'SCRIPT'
plug
list-changed
wait-read
frame 412
pause 6000
frame 1375
pause 6000
frame 2000
SCRIPT

start_window_manager || exit 1
"$program" --script "$work/zone.script" &
pid=$!
window=$(wait_for_window "$FAIREZR_CAPTION")
check "the window opens" test -n "$window"
[ -n "$window" ] || { kill "$pid"; finish; exit 1; }
xdotool windowactivate --sync "$window"
sleep 1

# landmark WORDS...: captures, types the comment and validates. A word may be a key name
# (agrave): xvfb's keyboard has no key for "à", which xdotool type would drop.
landmark() {
    click_at "${capture_button[@]}"
    for word in "$@"; do
        case "$word" in
        agrave) xdotool key agrave ;;
        *) xdotool type --delay 20 "$word" ;;
        esac
    done
    click_at "${validate_button[@]}"
}

landmark "POTEAU"
sleep 6
landmark "BORNE INCENDIE"
sleep 6
landmark "rocher " agrave " droite"

click_at "${length_field[@]}"
xdotool type --delay 20 "2100"
click_at "${correct_button[@]}"
screenshot "whole-zone-before-export.png"

click_at "${export_button[@]}"
dialog=""
for _ in $(seq 100); do
    dialog=$(xdotool getactivewindow 2>/dev/null)
    [ -n "$dialog" ] && [ "$dialog" != "$window" ] && break
    dialog=""
    sleep 0.1
done
check "the file dialog opens" test -n "$dialog"
if [ -n "$dialog" ]; then
    sleep 0.5
    screenshot "whole-zone-file-dialog.png"
    # The name is typed without its extension: the dialog adds txt.
    xdotool type --delay 10 "$work/zone"
    xdotool key Return
fi

for _ in $(seq 50); do [ -f "$work/zone.txt" ] && break; sleep 0.1; done
sleep 0.5
expected=$(printf '00432 POTEAU\r\n01443 BORNE INCENDIE\r\n02100 rocher \xe0 droite\r\n\r\n00412\r\n01375\r\n02000\r\n\r\nPOTEAU\r\nBORNE INCENDIE\r\nrocher \xe0 droite\r\n' | od -An -tx1)
check "the ZR file is written with the txt extension" test -f "$work/zone.txt"
check "the ZR file holds the 125 bytes of the zone" test "$(od -An -tx1 "$work/zone.txt" 2>/dev/null)" = "$expected"
[ -f "$work/zone.txt" ] && cp "$work/zone.txt" "$artifacts/whole-zone.txt"
screenshot "whole-zone-after-export.png"

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
question=$(wait_for_window "Avertissement" 10)
check "Alt+F4 asks the close question" test -n "$question"
if [ -n "$question" ]; then sleep 0.5; xdotool windowactivate --sync "$question" key Return; fi
wait_for_exit "$pid" 10
check "the program ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
[ "$exit_code" -eq 124 ] && kill "$pid"
kill "$window_manager" 2>/dev/null
finish
