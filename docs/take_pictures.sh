#!/usr/bin/env bash
# The pictures of the navigator's guide, taken from the real window of the program just built:
# fairezr-sim runs in an X server of its own (Xvfb, with openbox) and is driven through the
# guide's example zone as a navigator drives it, with xdotool; each picture is the window (or
# the box) as it then stands. So a change to the window changes the guide's pictures at the
# next build. The zone journal tells whether each landmark took the frame it was meant to: a
# zone that went otherwise (a machine so loaded that a frame came early) fails the build
# rather than put wrong pictures in the guide.
#
# Usage: docs/take_pictures.sh FAIREZR-SIM OUT_DIR
# Writes OUT_DIR/NAME.png for each picture below, and nothing else there.
set -euo pipefail
docs_dir=$(cd "$(dirname "$0")" && pwd)
export FAIREZR_TEST_ARTIFACTS=${2:?usage: $0 FAIREZR-SIM OUT_DIR}
# shellcheck source=SCRIPTDIR/../tests/desktop/x11_session.sh
. "$docs_dir/../tests/desktop/x11_session.sh"
inside_x_server "$@"
program=$(realpath "$1")
out=$(realpath "$2")
# shellcheck source=SCRIPTDIR/../tests/desktop/operator_actions.sh
. "$docs_dir/../tests/desktop/operator_actions.sh"

work=$(mktemp -d)
trap 'kill "${pid:-}" "${window_manager:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A home and a data folder of the pictures' own: the file dialog opens in Documents, and the
# zone journal is this run's.
export HOME=$work/navigateur XDG_DATA_HOME=$work/navigateur/.local/share
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
journal=$XDG_DATA_HOME/fairezr-sim/zone-journal.json

fail() {
    echo "take_pictures.sh: $*" >&2
    exit 1
}

# shoot WINDOW NAME: the window's picture as OUT_DIR/NAME.png, without the time stamps that
# would make each build's file differ.
shoot() {
    sleep 0.5
    if ! import -window "$1" "$work/shot.png" || ! convert "$work/shot.png" -strip "$out/$2.png"; then
        fail "the picture $2 could not be taken"
    fi
}

# start SCRIPT: starts the program on the sensor script SCRIPT; sets pid and window.
start() {
    cd "$HOME/Documents"
    "$program" --script "$1" 2>>"$work/stderr.txt" &
    pid=$!
    window=$(wait_for_window "$FAIREZR_CAPTION.*" 30) || fail "the window did not open"
    xdotool windowactivate --sync "$window"
}

# box NAME: the id of the box whose caption is NAME, once it is shown.
box() {
    wait_for_window "$1" 20 || fail "no box '$1' came"
}

# the_journal_holds TEXT: the zone journal holds TEXT, within 10 s.
the_journal_holds() {
    eventually 10 grep -qF -- "$1" "$journal" 2>/dev/null
}

# distance_shot: the live distance's area of the window, as bytes that differ when it changes.
distance_shot() {
    import -window "$window" "$work/distance.png" &&
        convert "$work/distance.png" -crop 400x50+0+0 +repage rgb:- | sha256sum
}
# next_frame BEFORE: waits until the live distance no longer looks as BEFORE, within 20 s.
next_frame() {
    local before=$1
    for _ in $(seq 200); do
        [ "$(distance_shot)" != "$before" ] && return 0
        sleep 0.1
    done
    fail "the sensor's next frame did not come"
}

# new_active_window [BEFORE]: the id of the active window once it is neither the main window
# nor BEFORE, within 10 s.
new_active_window() {
    local active
    for _ in $(seq 100); do
        active=$(xdotool getactivewindow 2>/dev/null) || active=""
        if [ -n "$active" ] && [ "$active" != "$window" ] && [ "$active" != "${1:-}" ]; then
            sleep 0.5
            echo "$active"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# close_program: Alt+F4 and "Oui" on the close question.
close_program() {
    close_with_oui "$pid" || fail "the close question did not come"
}

mkdir -p "$out"
rm -f "$out"/*.png
start_window_manager

# The window as it opens, no sensor plugged in.
printf 'pause 3600000\n' >"$work/no-sensor.script"
start "$work/no-sensor.script"
shoot "$window" fenetre-sans-capteur
# The about box, and the close question, answered "Non" first.
click_at 60 516
about=$(box "fairezr-sim")
shoot "$about" a-propos
press "$about" Return
press "$window" alt+F4
question=$(box Avertissement)
shoot "$question" question-quitter
press "$question" Escape
close_program

# The example zone: three landmarks, at 412, 1375 and 2000 m; the frames come 3 s apart, the
# next one awaited on the screen before each landmark.
printf '%s\n' plug list-changed wait-read 'frame 412' 'pause 3000' 'frame 1375' 'pause 3000' \
    'frame 2000' 'pause 3600000' >"$work/zone.script"
start "$work/zone.script"
wait_for_green "$window" 20 "$work/green.png" || fail "the simulated sensor did not connect"
shoot "$window" capteur-branche
frame=$(distance_shot)

click_at "${capture_button[@]}"
xdotool type --delay 20 "POTEAU"
shoot "$window" repere-saisi
click_at "${validate_button[@]}"
the_journal_holds '00412' || fail "the first landmark is not 00412"
next_frame "$frame"
frame=$(distance_shot)
landmark "BORNE INCENDIE"
the_journal_holds '01375' || fail "the second landmark is not 01375"
next_frame "$frame"
landmark "rocher " agrave " droite"
the_journal_holds '02000' || fail "the third landmark is not 02000"
click_at "${length_field[@]}"
xdotool type --delay 20 "2100"
shoot "$window" reperes-valides

# A length the correction refuses, then the right one.
xdotool key ctrl+a
xdotool type --delay 20 "2100 m"
click_at "${correct_button[@]}"
refused=$(box "fairezr-sim")
shoot "$refused" longueur-refusee
press "$refused" Return
click_at "${length_field[@]}"
xdotool key ctrl+a
xdotool type --delay 20 "2100"
click_at "${correct_button[@]}"
the_journal_holds '02100' || fail "the correction did not give 02100"
shoot "$window" distances-corrigees

# The program killed in the middle of the zone, and started again: the zone is offered back.
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
start "$work/zone.script"
offer=$(box "fairezr-sim")
shoot "$offer" reprise-zone
press "$offer" Return
the_journal_holds '02100' || fail "the zone did not come back"
# A zone taken back is corrected again before it is saved.
click_at "${correct_button[@]}"

# The export: the save dialog, with the name typed.
click_at "${export_button[@]}"
dialog=$(new_active_window) || fail "the save dialog did not open"
xdotool type --delay 20 "zone-1"
shoot "$dialog" dialogue-enregistrer
xdotool key Return
eventually 10 test -f "$HOME/Documents/zone-1.txt" || fail "the ZR file was not written"
shoot "$window" zone-enregistree

# The next zone's first landmark, saved before its correction: refused.
click_at "${capture_button[@]}"
click_at "${validate_button[@]}"
click_at "${export_button[@]}"
refused=$(box "fairezr-sim")
shoot "$refused" enregistrement-refuse
press "$refused" Return
# Corrected, and saved under the name the dialog proposes, the last one: the dialog asks before
# it replaces that file, and "Non" keeps it.
click_at "${correct_button[@]}"
click_at "${export_button[@]}"
dialog=$(new_active_window) || fail "the save dialog did not open again"
xdotool key Return
question=$(new_active_window "$dialog") || fail "the dialog did not ask before replacing zone-1.txt"
shoot "$question" remplacer-fichier
press "$question" Escape
press "$dialog" Escape
close_program
