# shellcheck shell=bash disable=SC2154 # work, journal_folder and pid are the sourcing test's, exit_code x11_session.sh's
# The zone journal end to end, as the operator meets it: a zone measured through the real
# buttons, the program killed with SIGKILL, started again, the zone offered back and exported.
# Sourced after x11_session.sh and operator_actions.sh by the Linux test and by the Windows one
# under Wine, which set:
#   work            a folder of the test's own
#   journal_folder  the program's data folder, where it keeps its journal
#   start_program SCRIPT STDERR-FILE
#                   a function that starts fairezr-sim on the sensor script SCRIPT in the
#                   background, standard error to STDERR-FILE, and sets pid
#   typed_name PATH a function that prints PATH as the operator types it in the file dialog

# The program's title: the caption of its own boxes.
readonly program_title=fairezr-sim
# Inside the frame of Memo1, the measured list: its design place, 408, 56, 89 x 481, less 4 px.
readonly memo1_inside=81x473+412+60

journal=$journal_folder/zone-journal.json

write_zone_script "$work/zone.script"
# At the restart the sensor connects while the question is open.
printf 'plug\nlist-changed\nwait-read\nframe 2000\n' >"$work/restart.script"

# start_and_find SCRIPT NAME: starts the program on SCRIPT (its standard error in
# $work/NAME-stderr.txt), waits for its main window and activates it; sets pid and window, and
# notes the live distance it shows before the sensor's first frame.
start_and_find() {
    start_program "$1" "$work/$2-stderr.txt"
    window=$(wait_for_window "$FAIREZR_SIMULATOR_CAPTION" 30) || window=""
    check "$2: the window opens" test -n "$window"
    [ -n "$window" ] || return 1
    xdotool windowactivate --sync "$window"
    note_live_distance
}

# wait_for_journal TEXT: true once the journal holds TEXT, within 10 s.
wait_for_journal() {
    for _ in $(seq 100); do
        grep -qF -- "$1" "$journal" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# no_journal_left: true once the journal is gone, within 10 s.
no_journal_left() {
    for _ in $(seq 100); do
        [ -e "$journal" ] || return 0
        sleep 0.1
    done
    return 1
}

kill_program() {
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
}

# measured_list_is_empty: true when Memo1 shows nothing but its white background.
measured_list_is_empty() {
    import -window "$window" "$work/lists.png" || return 1
    [ "$(pixels_of white "$work/lists.png" "$memo1_inside")" -eq $((81 * 473)) ]
}

# no_window_named NAME: true when no window named NAME is shown.
no_window_named() {
    ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# no_window_named_within NAME: true once no window named NAME is shown, within 5 s.
no_window_named_within() {
    for _ in $(seq 50); do
        no_window_named "$1" && return 0
        sleep 0.1
    done
    return 1
}

# measured_list_shows_lines: true when Memo1 shows something on its white background.
measured_list_shows_lines() {
    ! measured_list_is_empty
}

# The zone is killed with SIGKILL after three validated landmarks; started again, the program
# offers it back, and "&Oui", the correction and the export give the uninterrupted zone's file.
killed_zone_comes_back() {
    local prefix=$1
    rm -rf "$journal_folder"
    start_and_find "$work/zone.script" "$prefix-killed" || return
    check "the live distance shows the sensor's first frame" wait_for_next_frame
    landmark "POTEAU"
    check "... then its second" wait_for_next_frame
    landmark "BORNE INCENDIE"
    check "... then its third" wait_for_next_frame
    landmark "rocher " agrave " droite"
    check "the three landmarks are in the journal" \
        wait_for_journal '"Memo2": "POTEAU\nBORNE INCENDIE\nrocher à droite\n"'
    check "the journal lives in the program's data folder" test -f "$journal"
    kill_program
    check "the journal outlives the killed program" wait_for_journal '"Memo1": "00412\n01375\n02000\n"'

    start_and_find "$work/restart.script" "$prefix-restarted" || return
    local question
    question=$(wait_for_window "$program_title" 20) || question=""
    check "the zone left behind is offered back at start" test -n "$question"
    if [ -z "$question" ]; then
        kill_program
        return
    fi
    check "device events go on while the question is open: the USB square turns green" \
        wait_for_green "$window" 15 "$work/green.png"
    screenshot "$prefix-zone-offered-back.png"
    # The keys are handled in turn: the Return after the Escape finds the question still open
    # and answers Oui, unless the Escape answered it (and the Return then clicks the window's
    # focused button, which opens the about box).
    press "$question" Escape Return
    check "Escape does not answer the question: the Return after it closes it" \
        eventually 10 no_window_named "$program_title"
    check "Oui puts the measured list back" eventually 10 measured_list_shows_lines
    xdotool windowactivate --sync "$window"
    correct_to 2100
    check "the file dialog opens" export_zone "$(typed_name "$work/zone")" "$work/zone.txt" \
        "$prefix-resumed-zone-file-dialog.png"
    check "Oui, a correction and an export give the 125 bytes of the zone measured without a break" \
        test "$(od -An -tx1 "$work/zone.txt" 2>/dev/null)" = "$(example_zone_bytes)"
    check "the export takes the journal away" no_journal_left
    check "Alt+F4 asks the close question" close_with_oui "$pid"
    check "the program ends with exit code 0 (got $exit_code)" test "$exit_code" -eq 0
    [ "$exit_code" -ne 124 ] || kill_program
}

# "&Non" gives the zone up: the program starts with empty lists and leaves no journal.
killed_zone_given_up() {
    local prefix=$1
    rm -rf "$journal_folder"
    start_and_find "$work/zone.script" "$prefix-given-up" || return
    check "the live distance shows the sensor's first frame" wait_for_next_frame
    landmark "POTEAU"
    check "the landmark is in the journal" wait_for_journal '"Memo1": "00412\n"'
    kill_program

    start_and_find "$work/restart.script" "$prefix-given-up-restarted" || return
    local question
    question=$(wait_for_window "$program_title" 20) || question=""
    check "the zone left behind is offered back at start" test -n "$question"
    [ -n "$question" ] && press "$question" alt+n
    check "Non closes the question" eventually 10 no_window_named "$program_title"
    check "Non leaves no journal" no_journal_left
    check "Non starts with an empty measured list" measured_list_is_empty
    screenshot "$prefix-zone-given-up.png"
    check "Alt+F4 asks the close question" close_with_oui "$pid"
    [ "$exit_code" -ne 124 ] || kill_program
}
