#!/usr/bin/env bash
# The program on Wayland, through Qt's Wayland plugin, in weston: the close question belongs to
# the main window (its xdg_toplevel's parent), so that weston keeps it above the window, even
# when the window is clicked. A box that belongs to no window goes under it there, out of sight.
# weston runs in a window of its own X server, which passes it the test's clicks; the window
# is smaller than the X screen, so that the pointer can come into it from outside: weston takes
# the pointer from the moment the X server says it entered.
#
# Usage: wayland_boxes_test.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/x11_session.sh"
inside_x_server "$@"
program=$1

work=$(mktemp -d)
started=()
clean_up() {
    local started_pid
    for started_pid in "${started[@]}"; do kill "$started_pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap clean_up EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=fairezr-test

# No panel, whose launchers a click meant for the window could hit; --debug lets weston-debug
# read the scene graph: every view, its place and its stacking.
printf '[shell]\npanel-position=none\n' >"$work/weston.ini"
weston --config="$work/weston.ini" --backend=x11-backend.so --width=1180 --height=924 \
    --socket="$WAYLAND_DISPLAY" --use-pixman --debug --idle-time=0 >"$artifacts/wayland-weston.log" 2>&1 &
started+=($!)
scene_graph() { timeout 5 weston-debug scene-graph 2>/dev/null; }
# The views of the program's top-level windows, top first: "LEFT TOP RIGHT BOTTOM TITLE" each.
toplevels() {
    scene_graph | awk '
        /top-level window/ { match($0, /top-level window .* of /); title = substr($0, RSTART + 18, RLENGTH - 23) }
        /position:/ && title != "" { gsub(/[(),]/, " "); print $2, $3, $5, $6, title; title = "" }'
}
has_toplevel() { toplevels | grep -q " $1\$"; }
weston_started() { scene_graph >/dev/null; }
eventually 10 weston_started || true
check "weston starts" weston_started

QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" >/dev/null 2>"$work/protocol.log" &
pid=$!
started+=("$pid")
eventually 20 has_toplevel "$FAIREZR_CAPTION" || true
check "the window opens in weston" has_toplevel "$FAIREZR_CAPTION"
read -r left top right bottom _ < <(toplevels | grep " $FAIREZR_CAPTION\$") || true

# click_in X Y: moves the pointer there from outside weston's window, waits until weston has
# told the program (a pointer event in its log), and clicks.
pointer_events() { grep -c 'wl_pointer@[0-9]*\.\(enter\|motion\)(' "$work/protocol.log" || true; }
click_in() {
    local before
    before=$(pointer_events)
    xdotool mousemove 1270 1014
    xdotool mousemove "$1" "$2"
    eventually 10 test "$(pointer_events)" -gt "$before" || true
    xdotool click 1
}
# The close button of the title bar that Qt draws, at its top right. A click that comes while
# Qt still sets the title bar up is lost: it is given again when no question comes.
asks_to_close() {
    click_in $((right - 20)) $((top + 15))
    eventually 3 has_toplevel Avertissement
}
eventually 1 asks_to_close || true
check "its title bar's close button asks the close question" has_toplevel Avertissement
screenshot "wayland-close-question.png"

# In the client's protocol log: the box's xdg_toplevel, made after the window's, names it parent.
window_toplevel=$(grep -oE 'get_toplevel\(new id xdg_toplevel@[0-9]+\)' "$work/protocol.log" | sed -n '1s/.*@\([0-9]*\))/\1/p')
box_toplevel=$(grep -oE 'get_toplevel\(new id xdg_toplevel@[0-9]+\)' "$work/protocol.log" | sed -n '$s/.*@\([0-9]*\))/\1/p')
check "the question's xdg_toplevel@$box_toplevel has the window's, xdg_toplevel@$window_toplevel, as parent" \
    grep -q "xdg_toplevel@$box_toplevel\.set_parent(xdg_toplevel@$window_toplevel)" "$work/protocol.log"

# A click on the window, below the question: weston raises the window, and with it its boxes.
presses=$(grep -c 'wl_pointer@[0-9]*\.button(' "$work/protocol.log" || true)
click_in $((left + 100)) $((bottom - 30))
clicked() { [ "$(grep -c 'wl_pointer@[0-9]*\.button(' "$work/protocol.log")" -ge $((presses + 2)) ]; }
eventually 10 clicked || true
check "the window gets the click" clicked
screenshot "wayland-after-click.png"
check "the question stays above the window (top first: $(toplevels | cut -d' ' -f5- | paste -sd'|'))" \
    test "$(toplevels | head -n 1 | cut -d' ' -f5-)" = Avertissement
toplevels >"$artifacts/wayland-toplevels.txt" || true
finish
