# shellcheck shell=bash disable=SC2034 # the variables set here are read by the scripts that source it
# Shell functions for the tests of the real window, on the checks' harness (check, finish,
# give_up): sourced, not run.
# A test runs inside its own X server (xvfb-run -a) with openbox as window manager, so that
# the close box, Alt+F4 and window activation behave as on a desktop.

# inside_x_server "$@": runs the calling script again in an X server of its own, unless it runs in one.
inside_x_server() {
    if [ -z "${FAIREZR_INSIDE_X:-}" ]; then
        FAIREZR_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$@"
    fi
}

# shellcheck source=../support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

readonly FAIREZR_CAPTION='MESURE de ROAD BOOK AVEC PRISE de REPERES pour RECALAGE du TRIP'
# The simulator's says that it is the simulator; it holds no character that a pattern reads.
readonly FAIREZR_SIMULATOR_CAPTION="$FAIREZR_CAPTION - SIMULATEUR"
# caption_of PROGRAM: the caption of the program's main window (fairezr-sim or fairezr-sim.exe).
caption_of() {
    case "$(basename "$1")" in
    fairezr-sim*) echo "$FAIREZR_SIMULATOR_CAPTION" ;;
    *) echo "$FAIREZR_CAPTION" ;;
    esac
}
artifacts=${FAIREZR_TEST_ARTIFACTS:-${TMPDIR:-/tmp}/fairezr-test-artifacts}
mkdir -p "$artifacts"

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
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1) || true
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
            exit_code=0
            wait "$pid" || exit_code=$?
            return 0
        fi
        sleep 0.1
    done
    exit_code=124
}

# open_program PROGRAM [ARGUMENT...]: starts the program, waits for its window and activates it;
# sets pid and window. The test ends here, failed, when no window opens within 20 s.
open_program() {
    "$@" &
    pid=$!
    window=$(wait_for_window "$(caption_of "$1")") || window=""
    check "the window opens with its caption, $(caption_of "$1")" test -n "$window"
    if [ -z "$window" ]; then
        kill "$pid" 2>/dev/null || true
        give_up
    fi
    xdotool windowactivate --sync "$window"
}

# press WINDOW KEY...: activates the window and presses the keys in it. openbox hands the
# keyboard over a moment after the activation, later on a loaded machine: a key pressed at once
# is sometimes lost. So the key waits until the window has the input focus, and a moment more.
press() {
    local window=$1
    shift
    xdotool windowactivate --sync "$window"
    eventually 5 has_focus "$window" || echo "press: window $window still lacks the focus" >&2
    sleep 0.3
    xdotool key --clearmodifiers "$@"
}

# answer BOX KEY...: presses the keys in BOX, a question or message box, once it has the focus
# (a key pressed before the box takes the keyboard is lost, more often on a loaded machine);
# true once the box is gone, within 10 s.
answer() {
    local box=$1
    shift
    press "$box" "$@"
    eventually 10 window_gone "$box"
}

# window_gone WINDOW: true when the window is no longer shown.
window_gone() {
    [ "$(xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}')" != IsViewable ]
}

# has_focus WINDOW: whether the window has the X input focus.
has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# describe_windows: the focus, the active window and the visible windows' names, on standard
# error, for a test that did not find the window it waited for.
describe_windows() {
    local id
    echo "focus: $(xdotool getwindowfocus 2>/dev/null), active: $(xdotool getactivewindow 2>/dev/null)" >&2
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "visible window $id: $(xdotool getwindowname "$id" 2>/dev/null)" >&2
    done
}

# eventually SECONDS COMMAND...: true as soon as COMMAND succeeds, trying every 0.1 s.
eventually() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# outer_geometry WINDOW: prints "LEFT TOP WIDTH HEIGHT" of the window with the frame the window
# manager drew around it (_NET_FRAME_EXTENTS), in screen pixels.
outer_geometry() {
    local info x y width height left right top bottom
    info=$(xwininfo -id "$1") || return 1
    x=$(awk '/Absolute upper-left X:/ {print $NF}' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ {print $NF}' <<<"$info")
    width=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
    height=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //; s/,//gp') || true
    echo "$((x - ${left:-0})) $((y - ${top:-0})) $((width + ${left:-0} + ${right:-0})) $((height + ${top:-0} + ${bottom:-0}))"
}

# The main window's controls that the tests click, by a point inside each in the design
# (client coordinates; no scrolling at the designed size).
capture_button=(200 80)
validate_button=(88 268)
length_field=(356 328)
correct_button=(204 368)
export_button=(204 408)

# The band at the top of the main window where the live distance (DIST) is drawn, in client
# coordinates: nothing else in it changes.
readonly live_distance_area=400x50+0+0

# The USB square's green (its 25 px panel shows 23 x 23 px of colour).
readonly connected_green='rgb(0,128,0)'
readonly square_pixels=400

# pixels_of COLOUR IMAGE [AREA]: how many pixels of IMAGE (of AREA in it) are exactly COLOUR.
pixels_of() {
    convert "$2" -crop "${3:-100%x100%+0+0}" +repage -fill black +opaque "$1" -fill white -opaque "$1" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

# wait_for_green WINDOW SECONDS SHOT: true once WINDOW shows the USB square in green, within
# SECONDS; each look is a shot of the window into the file SHOT.
wait_for_green() {
    local count
    for _ in $(seq $(($2 * 2))); do
        import -window "$1" "$3" 2>/dev/null &&
            count=$(pixels_of "$connected_green" "$3") &&
            [ "$count" -ge "$square_pixels" ] && return 0
        sleep 0.5
    done
    return 1
}

# live_distance_of IMAGE: a digest of the live distance's pixels in IMAGE, a shot of the window.
live_distance_of() {
    (
        set -o pipefail
        convert "$1" -crop "$live_distance_area" +repage rgb:- | sha256sum
    )
}

# live_distance_colours IMAGE: how many colours the live distance's band has in IMAGE: one or two
# for a window not drawn yet, more once the label and the distance are drawn.
live_distance_colours() {
    convert "$1" -crop "$live_distance_area" +repage -format '%k' info:
}

# wait_for_new_distance WINDOW SHOT [SECONDS]: true once WINDOW shows another live distance than
# the shot SHOT of it (a PNG file), within SECONDS (20); SHOT is then the window as it shows the
# new one.
wait_for_new_distance() {
    local before now=${2%.png}-now.png
    before=$(live_distance_of "$2") || return 1
    for _ in $(seq $((${3:-20} * 5))); do
        import -window "$1" "$now" 2>/dev/null && [ "$(live_distance_of "$now")" != "$before" ] &&
            mv "$now" "$2" && return 0
        sleep 0.2
    done
    return 1
}

# click_at X Y: clicks that point of the main window, whose id the test keeps in $window.
click_at() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.5
}

# screenshot FILE-NAME: the whole screen into the artifacts folder. A record, not a check: a shot
# that cannot be taken is said on standard error and ends nothing.
screenshot() {
    if import -window root "$artifacts/$1"; then
        echo "screenshot: $artifacts/$1"
    else
        echo "screenshot not taken: $artifacts/$1" >&2
    fi
}
