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
    insmod "/lib/modules/$module.ko" || echo "hid-vm: cannot load $module"
done < /etc/modules
mount -t configfs configfs /sys/kernel/config || echo "hid-vm: no configfs"

# Plain GoogleTest lines: the console is a terminal, and the host reads the lines.
GTEST_COLOR=no /test/hid_vm_guest_test --gtest_filter='-UsbGadget*'
echo "hid-vm: uhid fixture exit status $?"

SYSTEMD_LOG_TARGET=console /lib/systemd/systemd-udevd 2>/tmp/udevd.log &
waited=0
while [ ! -S /run/udev/control ] && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
[ -S /run/udev/control ] || echo "hid-vm: systemd-udevd did not start"
GTEST_COLOR=no /test/hid_vm_guest_test --gtest_filter='UsbGadget*'
status=$?
echo "hid-vm: USB gadget fixture exit status $status"
if [ $status -ne 0 ]; then
    echo "hid-vm: the end of systemd-udevd's log:"
    tail -n 30 /tmp/udevd.log
fi
echo "hid-vm: guest done"
reboot -f
