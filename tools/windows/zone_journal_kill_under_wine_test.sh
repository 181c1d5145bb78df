#!/usr/bin/env bash
# The zone journal end to end under Wine, on the deployed fairezr-sim.exe in a window: a zone
# killed with SIGKILL is offered back at the next start and exports as if nothing had
# happened, "&Non" gives it up, and the same holds when the program started again gets the
# killed one's process number; the journal lives in the user's local application data folder
# (%LOCALAPPDATA%\fairezr-sim). The first flows are those of the Linux test, tests/desktop.
#
# Usage: zone_journal_kill_under_wine_test.sh DEPLOY_DIR ARTIFACTS_DIR
# The Wine variables (WINEPREFIX and the others of lib/wine.sh) must be set already.
# Prints "N passed, N failed" last and exits non-zero when a check failed.
set -u
export FAIREZR_TEST_ARTIFACTS=$2
desktop_tests=$(cd "$(dirname "$0")/../../tests/desktop" && pwd)
# shellcheck source=SCRIPTDIR/../../tests/desktop/x11_session.sh
. "$desktop_tests/x11_session.sh"
inside_x_server "$@"
deploy_dir=$1
# shellcheck source=SCRIPTDIR/../../tests/desktop/operator_actions.sh
. "$desktop_tests/operator_actions.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
local_app_data=$(wine cmd /c echo '%LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
journal_folder=$(winepath -u "$local_app_data" 2>/dev/null)/fairezr-sim
start_program() {
    wine "$deploy_dir/fairezr-sim.exe" --script "$(winepath -w "$1")" 2>"$2" &
    pid=$!
}
typed_name() { winepath -w "$1"; }
# shellcheck source=SCRIPTDIR/../../tests/desktop/zone_journal_flows.sh
. "$desktop_tests/zone_journal_flows.sh"

# windows_process_number: the number Wine gave the running fairezr-sim.exe, in hexadecimal.
windows_process_number() {
    winedbg --command "info proc" 2>/dev/null | awk "/'fairezr-sim.exe'/ { print \$1; exit }"
}

# killed_zone_comes_back_from_the_same_shortcut: the program killed, Wine's server ended as it
# ends once nothing of Wine runs, and the program started again the same way. A server started
# afresh hands out process numbers in much the same order, so the new program mostly gets the
# killed one's number (the check names both), which a lock taken by process number would take
# for a program still running; the zone is offered back all the same.
killed_zone_comes_back_from_the_same_shortcut() {
    rm -rf "$journal_folder"
    # Both starts with a server of their own, whose process numbers come in the same order.
    wineserver --kill
    wineserver --wait
    start_and_find "$work/zone.script" wine-shortcut-killed || return
    check "the live distance shows the sensor's first frame" wait_for_next_frame
    landmark "POTEAU"
    check "the landmark is in the journal" wait_for_journal '"Memo1": "00412\n"'
    local killed_number restarted_number
    killed_number=$(windows_process_number)
    kill_program
    wineserver --kill
    wineserver --wait
    start_and_find "$work/restart.script" wine-shortcut-restarted || return
    restarted_number=$(windows_process_number)
    local question
    question=$(wait_for_window "$program_title" 20) || question=""
    check "started again from the same shortcut (process $killed_number, then $restarted_number), the zone is offered back" \
        test -n "$question"
    [ -n "$question" ] && press "$question" alt+n
    check "Non leaves no journal" no_journal_left
    check "Alt+F4 asks the close question" close_with_oui "$pid"
    [ "$exit_code" -ne 124 ] || kill_program
}

check "the user's local application data folder is known ($local_app_data)" test -n "$local_app_data"
start_window_manager || exit 1
killed_zone_comes_back wine
killed_zone_given_up wine
killed_zone_comes_back_from_the_same_shortcut
# No journal is left for the tests that start fairezr-sim.exe in the same prefix after this one.
rm -rf "$journal_folder"
kill "$window_manager" 2>/dev/null
finish
