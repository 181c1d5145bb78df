# shellcheck shell=bash disable=SC2034 # passed and failed are read by the scripts that source it
# The shell checks' one harness: sourced, not run, by the tests of the real window (through
# tests/desktop/x11_session.sh), the package's install test and the Windows build's tests under
# Wine. Each check prints one line, "ok: DESCRIPTION" or "FAILED: DESCRIPTION"; finish prints
# "N passed, N failed", the line that CI's logs and the Windows build's summary read.
#
# The names leave `fail` alone: tools/windows/lib/common.sh's fail ends the script on an error of
# the build, which is no check.

passed=0
failed=0

check_passed() { # check_passed DESCRIPTION
    passed=$((passed + 1))
    echo "ok: $1"
}
check_failed() { # check_failed DESCRIPTION
    failed=$((failed + 1))
    echo "FAILED: $1"
}

# check DESCRIPTION COMMAND...: one check, passed when the command succeeds.
check() {
    local description=$1
    shift
    if "$@"; then check_passed "$description"; else check_failed "$description"; fi
}

# finish: the summary line; true when no check failed. Last in a script, it is the script's status.
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# give_up: ends the script here, failed, after a check that leaves nothing more to check.
give_up() {
    finish || true
    exit 1
}

# count_checks_of LOG: takes the checks that another script of this harness printed into LOG
# as this script's own; a log that does not end with their summary (the script ended before
# its end) adds one failed check.
count_checks_of() {
    local log=$1 ok bad
    ok=$(grep -c '^ok: ' "$log" || true)
    bad=$(grep -c '^FAILED: ' "$log" || true)
    passed=$((passed + ok))
    failed=$((failed + bad))
    tail -n 1 "$log" | grep -qE '^[0-9]+ passed, [0-9]+ failed$' || check_failed "the checks of $log ran to their end"
}
