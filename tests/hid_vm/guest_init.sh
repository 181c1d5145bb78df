#!/bin/busybox sh
# shellcheck shell=dash
# The guest's first process: mounts what the HID stack, the HID layer and udevd need, loads the
# kernel modules in dependency order (the kernel package carries no modules.dep), runs the test program
# twice and ends the machine: the uhid tests on a minimal system without udevd, then the USB
# gadget tests with systemd-udevd running, as on a desktop. The host learns how each run ended
# from the lines printed here.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /run

while read -r module; do
    parameters=""
    # Two USB ports, one device controller each: two gadgets can be plugged at once.
    [ "$module" = dummy_hcd ] && parameters="num=2"
    # shellcheck disable=SC2086 # no parameter or one, unquoted so that none is passed as none
    insmod "/lib/modules/$module.ko" $parameters || echo "hid-vm: cannot load $module"
done < /etc/modules
mount -t configfs configfs /sys/kernel/config || echo "hid-vm: no configfs"

# run.sh --only PATTERNS: the tests of each run that match one of the patterns (GoogleTest's, ':'
# between them), the others being left out.
only=""
read -r cmdline </proc/cmdline
set -f # the patterns' stars are no file names
for word in $cmdline; do
    case "$word" in fairezr.only=*) only=${word#fairezr.only=} ;; esac
done
set +f
uhid_tests="*"
usb_tests="UsbGadget*"
if [ -n "$only" ]; then
    uhid_tests=$only
    usb_tests=$(echo "$only" | tr ':' '\n' | grep '^UsbGadget' | tr '\n' ':')
    [ -n "$usb_tests" ] || usb_tests="-*"
fi

# Plain GoogleTest lines: the console is a terminal, and the host reads the lines.
GTEST_COLOR=no /test/hid_vm_guest_test --gtest_filter="$uhid_tests-UsbGadget*"
echo "hid-vm: uhid fixture exit status $?"

SYSTEMD_LOG_TARGET=console /lib/systemd/systemd-udevd 2>/tmp/udevd.log &
waited=0
while [ ! -S /run/udev/control ] && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
[ -S /run/udev/control ] || echo "hid-vm: systemd-udevd did not start"
GTEST_COLOR=no /test/hid_vm_guest_test --gtest_filter="$usb_tests"
status=$?
echo "hid-vm: USB gadget fixture exit status $status"
if [ $status -ne 0 ]; then
    echo "hid-vm: the end of systemd-udevd's log:"
    tail -n 30 /tmp/udevd.log
fi
echo "hid-vm: guest done"
reboot -f
