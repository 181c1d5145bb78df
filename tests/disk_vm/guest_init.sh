#!/bin/busybox sh
# shellcheck shell=dash
# The disk guest's first process. It loads the kernel modules in dependency order (the kernel
# package carries no modules.dep), then does what the kernel command line asks:
#   disk_vm.job=faults   runs the writers' tests on the spare disk /dev/vda (dm-flakey, full
#                        file systems) and ends the machine;
#   disk_vm.job=cut      checks and mounts the journal's disk /dev/vda (ext4, on /journal) and
#                        the stick /dev/vdb (vfat, on /stick), checks that the zones the last run
#                        reported (disk_vm.expect, comma-separated) survived its cut, then, with
#                        disk_vm.run=N, measures zones of run N until the host cuts the power;
#                        without disk_vm.run it ends the machine after the check.
# The host reads the lines printed here, each starting with "disk-vm: ".
/bin/busybox --install -s /bin
# The tools of e2fsprogs, dosfstools and dmsetup in /usr/bin come before busybox's own.
export PATH=/usr/bin:/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
# No udev here: the device mapper makes its own nodes.
export DM_DISABLE_UDEV=1

while read -r module; do
    insmod "/lib/modules/$module.ko" || echo "disk-vm: cannot load $module"
done </etc/modules

job="" run="" expect=""
read -r command_line </proc/cmdline
for word in $command_line; do
    case "$word" in
    disk_vm.job=*) job=${word#disk_vm.job=} ;;
    disk_vm.run=*) run=${word#disk_vm.run=} ;;
    disk_vm.expect=*) expect=${word#disk_vm.expect=} ;;
    esac
done

case "$job" in
faults)
    GTEST_COLOR=no /test/disk_vm_fault_test
    echo "disk-vm: fault tests exit status $?"
    ;;
cut)
    # e2fsck: 0 clean, 1 mended; fsck.fat -a: 0 clean, 1 mended. More is an error left.
    e2fsck -p /dev/vda >/tmp/fsck.log 2>&1
    echo "disk-vm: e2fsck exit status $?"
    fsck.fat -a -w /dev/vdb >>/tmp/fsck.log 2>&1
    echo "disk-vm: fsck.fat exit status $?"
    mkdir -p /journal /stick
    if ! mount -t ext4 /dev/vda /journal || ! mount -t vfat /dev/vdb /stick; then
        echo "disk-vm: cannot mount the disks"
        cat /tmp/fsck.log
    else
        mkdir -p /journal/fairezr /stick/ZR
        # shellcheck disable=SC2046 # one argument per zone
        /test/disk_vm_zones check /journal/fairezr /stick/ZR $(echo "$expect" | tr ',' ' ')
        echo "disk-vm: check exit status $?"
        if [ -n "$run" ]; then
            /test/disk_vm_zones work "$run" /journal/fairezr /stick/ZR
            echo "disk-vm: work exit status $?"
        fi
        umount /stick /journal
    fi
    ;;
*)
    echo "disk-vm: no job on the kernel command line"
    ;;
esac
echo "disk-vm: guest done"
reboot -f
