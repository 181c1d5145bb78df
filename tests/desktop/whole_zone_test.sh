#!/usr/bin/env bash
# A whole zone as the operator drives it, on the real program with the simulated sensor: three
# landmarks captured with the real buttons, the true length typed, the correction, and the export
# through the real file dialog. The ZR file must be the 125 bytes of the example zone.
# Usage: whole_zone_test.sh FAIREZR-SIM
set -u
. "$(dirname "$0")/x11_session.sh"
inside_x_server "$@"
program=$1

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
open_program "$program" --script "$work/zone.script"
sleep 1

# The controls' places in the design (no scrolling at this size).
capture_button=(200 80)
validate_button=(88 268)
length_field=(356 328)
correct_button=(204 368)
export_button=(204 408)

# landmark WORDS...: captures, types the comment and validates. A word may be a key name
# (agrave): xvfb's keyboard has no key for "à", which xdotool type would drop, so one of its
# free key codes gets it. (Left to xdotool, the key is mapped only for the moment it is sent,
# and a program that reads it a little later sees no letter.)
free_key_code=$(xmodmap -pke | awk '$1 == "keycode" && $2 > 8 && NF == 3 {print $2; exit}')
xmodmap -e "keycode $free_key_code = agrave Agrave"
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

quit_with_oui "$window" "$pid"
kill "$window_manager" 2>/dev/null
finish
