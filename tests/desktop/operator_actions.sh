# shellcheck shell=bash disable=SC2154,SC2034 # reads x11_session.sh's control places and the test's $window; sets exit_code for the test
# What the operator does in the main window, for the tests of the real window: sourced after
# x11_session.sh, whose click_at and control places they use. The functions act on the main
# window whose id is in $window.

# landmark WORDS...: captures, types the comment and validates. A word may be a key name
# (agrave): xvfb's keyboard has no key for "à", which xdotool type would drop. xdotool lends
# it a spare key for the time of the command; the delay keeps the loan until a program that
# reads the new key map late, as Wine does, has taken the key.
landmark() {
    click_at "${capture_button[@]}"
    for word in "$@"; do
        case "$word" in
        agrave) xdotool key --delay 300 agrave ;;
        *) xdotool type --delay 20 "$word" ;;
        esac
    done
    click_at "${validate_button[@]}"
}

# correct_to LENGTH: types the zone's true length and clicks CORRIGER DISTANCES.
correct_to() {
    click_at "${length_field[@]}"
    xdotool type --delay 20 "$1"
    click_at "${correct_button[@]}"
}

# export_zone NAME FILE SHOT: clicks ENREGISTRER ZR, types NAME in the file dialog (without
# its extension: the dialog adds txt), keeps a screenshot SHOT of the dialog, and waits up to
# 5 s for FILE to be written. False when no dialog opened.
export_zone() {
    local name=$1 file=$2 shot=$3 dialog=""
    click_at "${export_button[@]}"
    for _ in $(seq 100); do
        dialog=$(xdotool getactivewindow 2>/dev/null) || dialog=""
        [ -n "$dialog" ] && [ "$dialog" != "$window" ] && break
        dialog=""
        sleep 0.1
    done
    [ -n "$dialog" ] || return 1
    sleep 0.5
    screenshot "$shot"
    xdotool type --delay 10 "$name"
    xdotool key Return
    for _ in $(seq 50); do [ -f "$file" ] && break; sleep 0.1; done
    sleep 0.5
}

# write_zone_script FILE: the sensor script of the example zone, its landmarks at 412, 1375 and
# 2000 m. The frames come 6 s apart, the first 6 s after the sensor is read, so that each
# capture falls between two of them: the operator waits until the live distance shows the next
# frame (wait_for_next_frame), then captures it.
write_zone_script() {
    printf '%s\n' plug list-changed wait-read 'pause 6000' 'frame 412' 'pause 6000' 'frame 1375' 'pause 6000' \
        'frame 2000' >"$1"
}

# note_live_distance: a shot of the main window as it shows the live distance now, before the
# sensor's first frame, for wait_for_next_frame. Needs the test's folder in $work. A window just
# shown may not be drawn yet (under Wine, for a while): the shot is the first one that shows the
# distance drawn, as the one after it.
note_live_distance() {
    local shot=$work/live-distance.png again=$work/live-distance-again.png
    for _ in $(seq 50); do
        import -window "$window" "$shot" 2>/dev/null && sleep 0.2 &&
            import -window "$window" "$again" 2>/dev/null &&
            [ "$(live_distance_of "$shot")" = "$(live_distance_of "$again")" ] &&
            [ "$(live_distance_colours "$shot")" -gt 2 ] && return 0
        sleep 0.1
    done
    echo "note_live_distance: the window does not show the live distance drawn" >&2
    return 1
}

# wait_for_next_frame: true once the main window shows another live distance than at the last
# note_live_distance or wait_for_next_frame, within 20 s.
wait_for_next_frame() {
    wait_for_new_distance "$window" "$work/live-distance.png"
}

# The example zone's ZR file with its raw data, 125 bytes, as `od -An -tx1` prints them.
example_zone_bytes() {
    printf '00432 POTEAU\r\n01443 BORNE INCENDIE\r\n02100 rocher \xe0 droite\r\n\r\n00412\r\n01375\r\n02000\r\n\r\nPOTEAU\r\nBORNE INCENDIE\r\nrocher \xe0 droite\r\n' | od -An -tx1
}

# close_with_oui PID: Alt+F4 on the main window, Enter on the close question; waits up to 10 s
# for the program to end and sets exit_code (124 on time-out). True when the question came.
close_with_oui() {
    exit_code=124
    press "$window" alt+F4
    local question
    question=$(wait_for_window "Avertissement" 20) || return 1
    answer "$question" Return || echo "close_with_oui: the close question is still open" >&2
    wait_for_exit "$1" 20
}
