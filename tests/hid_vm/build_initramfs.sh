#!/usr/bin/env bash
# Writes the guest's initramfs: static busybox, the guest /init, the test programs of BUILD_BIN
# with the shared libraries they load, systemd-udevd with Debian's udev rules and the project's
# rule, and the named kernel modules, loaded in the order given.
# usage: build_initramfs.sh OUTPUT BUILD_BIN KERNEL_DIR MODULE...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=initramfs.sh
. "$here/initramfs.sh"
output=$1
build_bin=$2
kernel=$3
shift 3

udevadm=$(command -v udevadm || true)
if [ -z "$udevadm" ]; then
    echo "build_initramfs.sh: udevadm is missing (install udev)" >&2
    exit 1
fi
programs=("$build_bin/hid_vm_guest_test" "$build_bin/hid_vm_user_reader")
# The rules that Debian's udev package installs, as on a desktop.
mapfile -t udev_rules < <(dpkg-query -L udev | grep -E '/rules\.d/[^/]+\.rules$')

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

{
    initramfs_base "$here/guest_init.sh"
    for folder in /etc/udev /etc/udev/rules.d /lib/systemd /lib/udev /lib/udev/rules.d; do
        echo "dir $folder 755"
    done
    initramfs_modules "$kernel" "$staging/modules" "$@"
    # udevd is udevadm under another name.
    initramfs_programs /usr/bin "$udevadm"
    echo "slink /lib/systemd/systemd-udevd /usr/bin/udevadm 777"
    initramfs_programs /test "${programs[@]}"
    for rule in "${udev_rules[@]}"; do
        echo "file /lib/udev/rules.d/$(basename "$rule") $rule 644"
    done
    echo "file /lib/udev/rules.d/69-fairezr-sensor.rules $root/packaging/linux/69-fairezr-sensor.rules 644"
} | initramfs_write "$output"
