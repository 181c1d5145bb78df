#!/usr/bin/env bash
# The guest's session, as root in the host's root laid under a tmpfs: systemd-udevd, an X server
# with openbox, and the Windows build under Wine on the guest's kernel HID devices, which
# wine_vm_sensor_driver plugs, feeds and pulls out on command:
#
# 1. fairezr-sim.exe under the same Wine shows the distances used below, and a capture of the
#    last: shots of its window's distance and landmark areas are the references, as the same
#    window draws them in this guest;
# 2. fairezr.exe started with the uhid sensor attached: the square turns green, three frames are
#    shown in order, the real capture button captures the last; another product of the same
#    vendor plugged beside it, sending frames of the same form, changes nothing; the sensor
#    pulled out turns the square red, plugged in again at the same node it is read again;
# 3. then the same sensor as a USB device (a gadget on dummy_hcd that usbhid binds): read,
#    pulled out, plugged in again at the same node, read again;
# 4. with the sensor attached, the Windows HID layer's system tests, told that it is.
#
# fairezr.exe comes first, in the first Wine session that meets the sensor: a later session
# finds the device in the prefix's registry, and Wine then starts it again while the program
# starts, which looks to the program like an unplug and a plug, and loses the reports of that
# moment.
#
# Every wait is a bound on wall time: the guest runs under full emulation, where a loop's turns
# say nothing about the time. Prints one line per check and "N passed, N failed" last.
#
# usage: guest_session.sh ARTIFACTS DRIVER WINDOWS_BUILD WINE_PREFIX
set -u
artifacts=$1
driver=$2
windows_build=$3
prefix=$4
repo_dir=$(cd "$(dirname "$0")/../.." && pwd)

export FAIREZR_TEST_ARTIFACTS=$artifacts
# shellcheck source=SCRIPTDIR/../desktop/x11_session.sh
. "$repo_dir/tests/desktop/x11_session.sh"
# shellcheck source=SCRIPTDIR/../../tools/windows/lib/common.sh
. "$repo_dir/tools/windows/lib/common.sh"
# shellcheck source=SCRIPTDIR/../../tools/windows/lib/wine.sh
. "$repo_dir/tools/windows/lib/wine.sh"

# The three distances the sensor sends, each of five digits, so that every digit's position is
# decoded; and the red of the square when the sensor is not there.
counts=(13579 24680 97531)
readonly disconnected_red='rgb(255,0,0)'
# The window's areas, in client coordinates: the live distance and the landmark captured.
readonly distance_area=300x50+100+0
readonly landmark_area=300x45+100+115
readonly square_area=25x25+80+440

work=$(mktemp -d)

# step DESCRIPTION COMMAND...: a check that the rest of its part builds on: false when it failed,
# and the part ends there rather than wait out every bound after it.
step() {
    local failed_before=$failed
    check "$@"
    [ "$failed" -eq "$failed_before" ]
}

# within SECONDS COMMAND...: true as soon as COMMAND succeeds, false once SECONDS of wall time
# have passed without.
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# holds SECONDS COMMAND...: true when COMMAND succeeds all along for SECONDS of wall time.
holds() {
    local deadline=$((SECONDS + $1))
    shift
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$@" || return 1
        sleep 0.2
    done
}

# area_of WINDOW AREA: a digest of the pixels of that area of the window's client area.
area_of() {
    import -window "$1" -crop "$2" +repage rgb:- 2>/dev/null | sha256sum | cut -c1-16
}
area_is() { [ "$(area_of "$1" "$2")" = "$3" ]; }
area_is_not() { [ "$(area_of "$1" "$2")" != "$3" ]; }
square_is() { # square_is WINDOW COLOUR
    import -window "$1" "$work/square.png" 2>/dev/null &&
        [ "$(pixels_of "$2" "$work/square.png" "$square_area")" -ge "$square_pixels" ]
}
shot() { import -window root "$artifacts/$1" 2>/dev/null || true; }

# device COMMAND...: one command to the sensor driver; its answer is in $answer. True on "ok".
device() {
    echo "$*" >&"${driver_io[1]}"
    answer=""
    read -r -t 60 answer <&"${driver_io[0]}" || answer="error: no answer from the driver"
    [ "${answer%% *}" = ok ] || {
        echo "sensor driver: $* -> $answer" >&2
        return 1
    }
}

# windows_path FILE: the path by which Wine's Z: drive reaches FILE.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

start_udevd() {
    SYSTEMD_LOG_TARGET=console /lib/systemd/systemd-udevd 2>"$work/udevd.log" &
    within 30 test -S /run/udev/control || echo "systemd-udevd did not start" >&2
}

start_x_server() {
    export DISPLAY=:5
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    within 60 test -S /tmp/.X11-unix/X5 || echo "Xvfb did not start" >&2
    start_window_manager
}

# open_window PROGRAM ARGUMENT...: starts a Windows program and sets pid and window.
open_window() {
    wine "$@" 2>>"$artifacts/wine-stderr.txt" &
    pid=$!
    window=""
    caption=$(caption_of "$1")
    within 120 find_main_window || true
}
find_main_window() {
    window=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
close_window() {
    kill "$pid" 2>/dev/null
    wineserver --kill 2>/dev/null
    wait "$pid" 2>/dev/null
}

skips_none() { ! grep -q '^\[  SKIPPED \]' "$1"; }

# The Windows HID layer's tests that need an attached device, and skip without one, told that
# the sensor is attached and sending its frames.
run_windows_hid_tests() {
    local program status
    for program in sensor_system_tests sensor_windows_tests; do
        FAIREZR_TEST_ATTACHED_HID_DEVICE=04D8:0000 GTEST_COLOR=no \
            wine "$windows_build/bin/$program.exe" >"$work/$program.txt" 2>&1
        status=$?
        cat "$work/$program.txt"
        check "$program.exe passes with the sensor attached (exit status $status)" test "$status" -eq 0
        check "$program.exe skips no test" skips_none "$work/$program.txt"
    done
}

# The references: fairezr-sim.exe plays the three frames, a few seconds apart, and the areas
# are looked at until the third has been shown for a while; the last three distances seen are
# the frames'. Then a capture of the last.
take_references() {
    local script=$work/references.script
    printf '%s\n' plug list-changed wait-read 'pause 5000' "frame ${counts[0]}" 'pause 3000' \
        "frame ${counts[1]}" 'pause 3000' "frame ${counts[2]}" >"$script"
    open_window "$windows_build/deploy/fairezr-sim.exe" --script "$(windows_path "$script")"
    check "fairezr-sim.exe: the window opens" test -n "$window"
    [ -n "$window" ] || return 1
    local seen=() current steady_since=$SECONDS deadline=$((SECONDS + 90))
    while [ "$SECONDS" -lt "$deadline" ]; do
        current=$(area_of "$window" "$distance_area")
        if [ "${#seen[@]}" -eq 0 ] || [ "$current" != "${seen[-1]}" ]; then
            seen+=("$current")
            steady_since=$SECONDS
        elif [ "${#seen[@]}" -ge 4 ] && [ $((SECONDS - steady_since)) -ge 6 ]; then
            break
        fi
    done
    check "fairezr-sim.exe: the three frames are seen (${#seen[@]} states of the distance)" \
        test "${#seen[@]}" -ge 4
    [ "${#seen[@]}" -ge 4 ] || return 1
    distance_of=("${seen[@]: -3}")
    shot fairezr-sim-reference.png
    local before
    before=$(area_of "$window" "$landmark_area")
    click_at "${capture_button[@]}"
    within 30 area_is_not "$window" "$landmark_area" "$before"
    captured=$(area_of "$window" "$landmark_area")
    check "fairezr-sim.exe: the capture shows in the landmark area" test "$captured" != "$before"
    shot fairezr-sim-capture.png
    close_window
    return 0
}

# shows N: fairezr.exe's distance is the reference of counts[N].
shows() { area_is "$window" "$distance_area" "${distance_of[$1]}"; }
reads_frame() { # reads_frame DEVICE N: the device sends counts[N], which the window shows
    device frame "$1" "${counts[$2]}" && within 30 shows "$2"
}

# fairezr.exe with the uhid sensor attached from its start.
fairezr_on_uhid_sensor() {
    step "the uhid sensor is attached" device plug sensor || return 1
    local node=${answer#ok }
    open_window "$windows_build/deploy/fairezr.exe"
    step "fairezr.exe: the window opens" test -n "$window" || return 1
    step "fairezr.exe: the square turns green" within 60 square_is "$window" "$connected_green" || return 1
    local n
    for n in 0 1 2; do
        step "fairezr.exe: the frame of ${counts[$n]} is shown" reads_frame sensor "$n" || return 1
    done
    shot fairezr-uhid-frames.png
    click_at "${capture_button[@]}"
    step "fairezr.exe: the capture button captures ${counts[2]}" \
        within 30 area_is "$window" "$landmark_area" "$captured" || return 1

    step "another product is plugged in beside the sensor" device plug other || return 1
    step "... and sends the frame of ${counts[0]}" device frame other "${counts[0]}" || return 1
    step "... which the window does not show" holds 4 shows 2 || return 1
    step "... the square stays green" square_is "$window" "$connected_green" || return 1
    step "... and the sensor is still read: ${counts[1]}" reads_frame sensor 1 || return 1
    step "the other product is pulled out" device unplug other || return 1
    step "... the square stays green" holds 4 square_is "$window" "$connected_green" || return 1

    step "the uhid sensor is pulled out" device unplug sensor || return 1
    step "fairezr.exe: the square turns red" within 60 square_is "$window" "$disconnected_red" || return 1
    shot fairezr-uhid-unplugged.png
    step "the uhid sensor is plugged in again" device plug sensor || return 1
    step "... at the same node ($node, now ${answer#ok })" test "${answer#ok }" = "$node" || return 1
    step "fairezr.exe: the square turns green again" within 60 square_is "$window" "$connected_green" || return 1
    step "fairezr.exe: the sensor is read again: ${counts[0]}" reads_frame sensor 0 || return 1
    step "the uhid sensor is pulled out for the USB one" device unplug sensor || return 1
    step "fairezr.exe: the square turns red" within 60 square_is "$window" "$disconnected_red"
}

# The same window, on the sensor as a USB device.
fairezr_on_usb_sensor() {
    step "the USB sensor is plugged in" device plug gadget || return 1
    local node=${answer#ok }
    step "fairezr.exe: the square turns green" within 60 square_is "$window" "$connected_green" || return 1
    step "fairezr.exe: the USB sensor is read: ${counts[2]}" reads_frame gadget 2 || return 1
    shot fairezr-usb-frame.png
    step "the USB sensor is pulled out" device unplug gadget || return 1
    step "fairezr.exe: the square turns red" within 60 square_is "$window" "$disconnected_red" || return 1
    step "the USB sensor is plugged in again" device plug gadget || return 1
    step "... at the same node ($node, now ${answer#ok })" test "${answer#ok }" = "$node" || return 1
    step "fairezr.exe: the square turns green again" within 60 square_is "$window" "$connected_green" || return 1
    step "fairezr.exe: the USB sensor is read again: ${counts[1]}" reads_frame gadget 1
}

main() {
    start_udevd
    start_x_server
    wine_export_environment "$prefix"
    coproc driver_io { "$driver"; }

    if take_references; then
        fairezr_on_uhid_sensor
        # Whatever the part before left attached goes, or the USB sensor would not be alone.
        if [ -n "$window" ]; then
            device unplug sensor 2>/dev/null
            device unplug other 2>/dev/null
            fairezr_on_usb_sensor
            shot fairezr-last.png
        fi
        close_window
    fi
    device unplug gadget 2>/dev/null

    check "the sensor is plugged in for the Windows HID tests" device plug sensor
    check "... and sends its frames" device stream 12345
    run_windows_hid_tests
    finish
}

main
