#!/bin/busybox sh
# shellcheck shell=dash
# The guest's first process: mounts what the HID stack and hidapi need, loads the HID modules
# in dependency order (the kernel package carries no modules.dep), runs the test program and
# ends the machine. The host learns the test program's exit status from the line it prints last.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

while read -r module; do
    insmod "/lib/modules/$module.ko" || echo "hid-vm: cannot load $module"
done < /etc/hid-vm/modules

# Plain GoogleTest lines: the console is a terminal, and the host reads the lines.
GTEST_COLOR=no /test/hid_vm_guest_test
echo "hid-vm: guest test exit status $?"
reboot -f
