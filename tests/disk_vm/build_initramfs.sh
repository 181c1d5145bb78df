#!/usr/bin/env bash
# Writes the disk guest's initramfs: static busybox, the guest /init, the guest programs of
# BUILD_BIN, the file systems' and the device mapper's tools with the libraries they load, and
# the named kernel modules, loaded in the order given. Built on the HID guest's initramfs
# functions (tests/hid_vm/initramfs.sh).
# usage: build_initramfs.sh OUTPUT BUILD_BIN KERNEL_DIR MODULE...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../hid_vm/initramfs.sh
. "$here/../hid_vm/initramfs.sh"
output=$1
build_bin=$2
kernel=$3
shift 3

tools=()
for tool in mke2fs e2fsck mkfs.fat fsck.fat dmsetup; do
    found=$(PATH=$PATH:/usr/sbin:/sbin command -v "$tool" || true)
    if [ -z "$found" ]; then
        echo "build_initramfs.sh: $tool is missing (tests/disk_vm/packages.txt)" >&2
        exit 1
    fi
    tools+=("$found")
done

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

{
    initramfs_base "$here/guest_init.sh"
    echo "dir /mnt 755"
    # mke2fs takes the file systems' features from its configuration.
    echo "file /etc/mke2fs.conf /etc/mke2fs.conf 644"
    initramfs_modules "$kernel" "$staging/modules" "$@"
    initramfs_programs /usr/bin "${tools[@]}"
    initramfs_programs /test "$build_bin/disk_vm_fault_test" "$build_bin/disk_vm_zones"
} | initramfs_write "$output"
