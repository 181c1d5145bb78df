# Shell functions for the tests of the real window: sourced, not run.
# A test runs inside its own X server (xvfb-run -a) with openbox as window manager, so that
# the close box, Alt+F4 and window activation behave as on a desktop.

readonly FAIREZR_CAPTION='MESURE de ROAD BOOK AVEC PRISE de REPERES pour RECALAGE du TRIP'
artifacts=${FAIREZR_TEST_ARTIFACTS:-${TMPDIR:-/tmp}/fairezr-test-artifacts}
mkdir -p "$artifacts"

passed=0
failed=0
check() { # check DESCRIPTION COMMAND...
    local description=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $description"
    else
        failed=$((failed + 1))
        echo "FAILED: $description"
    fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

start_window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    window_manager=$!
    # openbox is ready once it owns the screen's window manager selection.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "openbox did not start" >&2
    return 1
}

# wait_for_window NAME [SECONDS]: prints the id of the visible window whose name is exactly NAME.
wait_for_window() {
    local name=$1 seconds=${2:-20} id
    for _ in $(seq $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# wait_for_exit PID [SECONDS]: waits for the process and sets exit_code to its exit code, or
# to 124 on time-out. Not to be run in a subshell, which could not wait for the program.
wait_for_exit() {
    local pid=$1 seconds=${2:-10}
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            exit_code=$?
            return 0
        fi
        sleep 0.1
    done
    exit_code=124
}

# The main window's controls that the tests click, by a point inside each in the design
# (client coordinates; no scrolling at the designed size).
capture_button=(200 80)
validate_button=(88 268)
length_field=(356 328)
correct_button=(204 368)
export_button=(204 408)

# click_at X Y: clicks that point of the main window, whose id the test keeps in $window.
click_at() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.5
}

screenshot() { # screenshot FILE-NAME
    import -window root "$artifacts/$1"
    echo "screenshot: $artifacts/$1"
}
