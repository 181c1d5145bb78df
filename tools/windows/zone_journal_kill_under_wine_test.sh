#!/usr/bin/env bash
# The zone journal end to end under Wine, on the deployed fairezr-sim.exe in a window: a zone
# killed with SIGKILL is offered back at the next start and exports as if nothing had
# happened, "&Non" gives it up; the journal lives in the user's local application data folder
# (%LOCALAPPDATA%\fairezr-sim). The flows are those of the Linux test, tests/desktop.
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

check "the user's local application data folder is known ($local_app_data)" test -n "$local_app_data"
start_window_manager || exit 1
killed_zone_comes_back wine
killed_zone_given_up wine
# No journal is left for the tests that start fairezr-sim.exe in the same prefix after this one.
rm -rf "$journal_folder"
kill "$window_manager" 2>/dev/null
finish
