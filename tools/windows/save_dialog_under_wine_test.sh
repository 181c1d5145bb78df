#!/usr/bin/env bash
# The file-save dialog of the deployed fairezr-sim.exe under Wine, as an operator meets it over
# two runs of the program and four zones:
#   1. the first dialog of the first run opens in the user's Documents folder: a bare name is
#      saved there, never in the program's current folder;
#   2. the next dialog opens on that file: Enter asks the system dialog's own question before
#      replacing it; "No" keeps the file and the dialog open, "Yes" replaces it;
#   3. a full name typed saves the third zone in a folder of its own;
#   4. the first dialog of the second run opens in that folder: a bare name is saved there.
# The folder is kept in %LOCALAPPDATA%\fairezr-sim\fairezr.ini, and nothing in the registry.
# Screenshots of the dialogs and of the question go to the artifacts folder.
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
mkdir "$work/current" "$work/zones"
# Wine's Documents folder is a link to the Linux home: the bare names saved there are this
# run's own, and go at the end.
documents=$(winepath -u "$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' \
    /v Personal 2>/dev/null | sed -n 's/^ *Personal *REG_SZ *//p' | tr -d '\r')" 2>/dev/null)
first_name=fairezr-save-dialog-test-$$-$RANDOM
trap 'rm -rf "$work"; rm -f "$documents/$first_name.txt"' EXIT
local_app_data=$(winepath -u "$(wine cmd /c echo '%LOCALAPPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
settings=$local_app_data/fairezr-sim/fairezr.ini
rm -f "$settings"
# Where Qt's own file dialog keeps its history and last folder, which the program's dialog does
# not use.
qt_registry_key='HKCU\Software\QtProject'
wine reg delete "$qt_registry_key" /f >/dev/null 2>&1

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
# zone_bytes COMMENT: the ZR file of a zone of one landmark at 2000 m, corrected to 2100.
zone_bytes() {
    crlf_bytes "02100 $1"$'\n\n02000\n\n'"$1"$'\n'
}

# wait_for_content FILE BYTES: true once FILE holds BYTES, within 10 s.
wait_for_content() {
    for _ in $(seq 100); do
        [ "$(file_bytes "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# active_window_other_than ID...: prints the active window once it is none of the IDs, within 15 s.
active_window_other_than() {
    local active
    for _ in $(seq 150); do
        active=$(xdotool getactivewindow 2>/dev/null) || active=""
        if [ -n "$active" ] && ! [[ " $* " == *" $active "* ]]; then
            echo "$active"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# registry_lacks KEY: true when Wine's registry holds no KEY.
registry_lacks() {
    ! wine reg query "$1" >/dev/null 2>&1
}

# is_active ID: whether the window is the active one.
is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# start_run NAME: starts fairezr-sim.exe in its current folder, which must stay empty; sets pid
# and window.
start_run() {
    (cd "$work/current" && exec wine "$deploy_dir/fairezr-sim.exe" --script "$(windows_path "$work/zone.script")") \
        2>"$artifacts/save-dialog-$1-stderr.txt" &
    pid=$!
    window=$(wait_for_window "$FAIREZR_SIMULATOR_CAPTION" 30) || window=""
    check "$1: the window opens" test -n "$window"
    if [ -z "$window" ]; then
        kill "$pid" 2>/dev/null
        give_up
    fi
    xdotool windowactivate --sync "$window"
    sleep 3
}

# corrected_zone COMMENT: one landmark at the distance of the script's frame, corrected to 2100.
corrected_zone() {
    click_at "${capture_button[@]}"
    xdotool type --delay 20 "$1"
    click_at "${validate_button[@]}"
    click_at "${length_field[@]}"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "2100"
    click_at "${correct_button[@]}"
}

# open_save_dialog SCREENSHOT: clicks ENREGISTRER ZR and prints the dialog's window id.
open_save_dialog() {
    click_at "${export_button[@]}"
    local dialog
    dialog=$(active_window_other_than "$window") || return 1
    sleep 1
    screenshot "$1" >/dev/null
    echo "$dialog"
}

# end_run NAME: Alt+F4 on the main window and Enter on the close question.
end_run() {
    press "$window" alt+F4
    local question
    question=$(wait_for_window "Avertissement" 20) || question=""
    check "$1: Alt+F4 asks the close question" test -n "$question"
    if [ -n "$question" ]; then
        answer "$question" Return || echo "the close question is still open" >&2
    fi
    wait_for_exit "$pid" 30
    check "$1: fairezr-sim.exe ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
    [ "$exit_code" -ne 124 ] || kill "$pid"
}

cat >"$work/zone.script" <<'SCRIPT'
plug
list-changed
wait-read
frame 2000
SCRIPT

check "Wine's Documents folder is known ($documents)" test -d "$documents"
start_window_manager || exit 1
start_run "first run"

corrected_zone "POTEAU"
first=$documents/$first_name.txt
dialog=$(open_save_dialog "save-dialog-first.png") || dialog=""
check "the first export opens the save dialog" test -n "$dialog"
if [ -n "$dialog" ]; then
    xdotool type --delay 20 "$first_name"
    xdotool key Return
fi
check "a bare name in the run's first dialog is saved in the user's Documents folder" \
    wait_for_content "$first" "$(zone_bytes POTEAU)"

# The dialog opens on the file just saved: Enter asks before replacing it.
corrected_zone "PONT"
dialog=$(open_save_dialog "save-dialog-second.png") || dialog=""
check "the second export opens the save dialog" test -n "$dialog"
question=""
[ -n "$dialog" ] && xdotool key Return && question=$(active_window_other_than "$window" "$dialog")
check "Enter on the file shown asks before replacing it" test -n "$question"
if [ -n "$question" ]; then
    sleep 1
    screenshot "save-dialog-replace-question.png"
    # Tab goes from "Yes", the default, to "No".
    answer "$question" Tab Return || echo "the question is still open" >&2
    check "No: the dialog stays open" eventually 10 is_active "$dialog"
    check "No: the file keeps the first zone" test "$(file_bytes "$first")" = "$(zone_bytes POTEAU)"
    xdotool key Return
    question=$(active_window_other_than "$window" "$dialog") || question=""
    check "Enter asks again" test -n "$question"
    if [ -n "$question" ]; then
        answer "$question" Return || echo "the question is still open" >&2
    fi
fi
check "Yes: the second zone replaces the first" wait_for_content "$first" "$(zone_bytes PONT)"

corrected_zone "CROIX"
third=$work/zones/troisieme.txt
dialog=$(open_save_dialog "save-dialog-third.png") || dialog=""
check "the third export opens the save dialog" test -n "$dialog"
if [ -n "$dialog" ]; then
    # A full name typed over the one shown, without its extension: the dialog adds txt.
    xdotool key End shift+Home
    xdotool type --delay 20 "$(windows_path "$work/zones/troisieme")"
    xdotool key Return
fi
check "a full name typed is saved where it says" wait_for_content "$third" "$(zone_bytes CROIX)"
end_run "first run"
check "the last folder is kept in %LOCALAPPDATA%\\fairezr-sim\\fairezr.ini" grep -q "zones" "$settings"

start_run "second run"
corrected_zone "BORNE"
dialog=$(open_save_dialog "save-dialog-next-run.png") || dialog=""
check "the second run's first export opens the save dialog" test -n "$dialog"
if [ -n "$dialog" ]; then
    xdotool type --delay 20 "quatrieme"
    xdotool key Return
fi
check "a bare name in the next run's first dialog is saved in the folder saved in last" \
    wait_for_content "$work/zones/quatrieme.txt" "$(zone_bytes BORNE)"
end_run "second run"

check "nothing is written in the registry ($qt_registry_key)" registry_lacks "$qt_registry_key"
left=$(find "$work/current" -mindepth 1 -printf '%f ')
check "nothing is written in the program's current folder${left:+ (found: $left)}" test -z "$left"
rm -f "$settings"
kill "$window_manager" 2>/dev/null
finish
