#!/usr/bin/env bash
# The zone journal end to end on the real program with the simulated sensor: a zone killed with
# SIGKILL is offered back at the next start and exports as if nothing had happened, "&Non"
# gives it up, a second program started meanwhile leaves the first one's journal alone, and
# the temporary files that a killed run left go at the next start.
# Usage: zone_journal_kill_test.sh FAIREZR-SIM
set -euo pipefail
. "$(dirname "$0")/x11_session.sh"
inside_x_server "$@"
program=$1
# shellcheck source=SCRIPTDIR/operator_actions.sh
. "$(dirname "$0")/operator_actions.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program's data folder, ~/.local/share/fairezr-sim, in the test's own folder.
export XDG_DATA_HOME=$work/data
journal_folder=$XDG_DATA_HOME/fairezr-sim
start_program() {
    "$program" --script "$1" 2>"$2" &
    pid=$!
}
typed_name() { printf '%s' "$1"; }
# shellcheck source=SCRIPTDIR/zone_journal_flows.sh
. "$(dirname "$0")/zone_journal_flows.sh"

# second_program_leaves_the_journal_alone: a program started while another keeps its journal
# says so in a box, neither offers that journal nor changes it, not even when it is closed with
# "&Oui".
second_program_leaves_the_journal_alone() {
    rm -rf "$journal_folder"
    start_and_find "$work/zone.script" second-first || return
    local first_pid=$pid first_window=$window
    check "the live distance shows the sensor's first frame" wait_for_next_frame
    landmark "POTEAU"
    check "the first program's landmark is in the journal" wait_for_journal '"Memo1": "00412\n"'
    local kept
    kept=$(od -An -tx1 "$journal") || kept=""

    "$program" --script "$work/restart.script" 2>"$work/second-stderr.txt" &
    local second_pid=$!
    local second_window=""
    for _ in $(seq 300); do
        second_window=$(xdotool search --all --onlyvisible --pid "$second_pid" --name "^${FAIREZR_SIMULATOR_CAPTION}\$" 2>/dev/null | head -n 1) || true
        [ -n "$second_window" ] && break
        sleep 0.1
    done
    check "the second program opens its window" test -n "$second_window"
    local box
    box=$(xdotool search --all --onlyvisible --pid "$second_pid" --name "^${program_title}\$" 2>/dev/null | head -n 1) || true
    for _ in $(seq 100); do
        [ -n "$box" ] && break
        sleep 0.1
        box=$(xdotool search --all --onlyvisible --pid "$second_pid" --name "^${program_title}\$" 2>/dev/null | head -n 1) || true
    done
    check "the second program says in a box that its zone is not protected" test -n "$box"
    screenshot "second-program-zone-not-protected.png"
    [ -n "$box" ] && answer "$box" Return
    check "the box closes on Enter and nothing is offered" no_window_named_within "$program_title"
    check "the second program says on standard error that it keeps no journal" \
        grep -q '^fairezr: another running program keeps the zone journal in ' "$work/second-stderr.txt"
    window=$second_window
    xdotool windowactivate --sync "$window"
    landmark "PONT"
    check "the second program ends on Alt+F4 and Oui" close_with_oui "$second_pid"
    check "the first program's journal is as it was" test "$(od -An -tx1 "$journal")" = "$kept"

    window=$first_window
    pid=$first_pid
    check "the first program ends on Alt+F4 and Oui" close_with_oui "$pid"
    check "Oui takes the first program's journal away" no_journal_left
    [ "$exit_code" -ne 124 ] || kill_program
}

# no_file PATH: true when nothing is at PATH.
no_file() {
    [ ! -e "$1" ]
}

# temporary_files_left_behind_go: the temporary files that a run killed while it wrote left
# beside the journal and in the folder of its last export go at the next start, once ten
# minutes old; a younger one stays, as a running program's may.
temporary_files_left_behind_go() {
    rm -rf "$journal_folder"
    mkdir -p "$journal_folder" "$work/export"
    printf '[SaveDialog]\nfolder=%s\n' "$work/export" >"$journal_folder/fairezr.ini"
    local exported=$work/export/ZR-7.txt.fairezr-Ab12Cd.tmp young=$work/export/ZR-8.txt.fairezr-Xy34Zt.tmp
    local journal_left=$journal_folder/zone-journal.json.fairezr-Qw56Er.tmp
    local file
    for file in "$exported" "$young" "$journal_left"; do
        printf '00412 POTEAU\r\n' >"$file"
    done
    touch -d '-11 minutes' "$exported" "$journal_left"
    start_and_find "$work/restart.script" leftovers || return
    check "the export's temporary file that a killed run left goes at the next start" eventually 5 no_file "$exported"
    check "so does the journal's" eventually 5 no_file "$journal_left"
    check "a younger one stays" test -e "$young"
    check "Alt+F4 asks the close question" close_with_oui "$pid"
    [ "$exit_code" -ne 124 ] || kill_program
}

start_window_manager || exit 1
killed_zone_comes_back linux
killed_zone_given_up linux
second_program_leaves_the_journal_alone
temporary_files_left_behind_go
kill "$window_manager" 2>/dev/null || true
finish
