#!/usr/bin/env bash
# Writes the guest's initramfs: static busybox, the guest /init, the test program with the
# shared libraries it loads, and the named kernel modules, loaded in the order given.
# usage: build_initramfs.sh OUTPUT PROGRAM KERNEL_DIR MODULE...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
output=$1
program=$2
kernel=$3
shift 3

busybox=/bin/busybox
if ldd "$busybox" >/dev/null 2>&1; then
    echo "build_initramfs.sh: $busybox is not static (install busybox-static)" >&2
    exit 1
fi

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
printf '%s\n' "$@" >"$staging/modules"

# Every absolute path ldd names: the libraries and the program interpreter.
libraries=$(ldd "$program" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\//) print $i }' | sort -u)

{
    for folder in /bin /dev /proc /sys /tmp /etc /etc/hid-vm /lib /lib/modules /test; do
        echo "dir $folder 755"
    done
    echo "nod /dev/console 600 c 5 1"
    echo "file /bin/busybox $busybox 755"
    echo "file /init $here/guest_init.sh 755"
    echo "file /etc/hid-vm/modules $staging/modules 644"
    for module in "$@"; do
        echo "file /lib/modules/$module.ko $kernel/$module.ko 644"
    done
    echo "file /test/hid_vm_guest_test $program 755"
    for library in $libraries; do
        folder=$(dirname "$library")
        while [ "$folder" != / ]; do
            echo "dir $folder 755"
            folder=$(dirname "$folder")
        done
    done | sort -u
    for library in $libraries; do
        echo "file $library $(realpath "$library") 755"
    done
} | awk '!seen[$1 " " $2]++' >"$staging/manifest"

/usr/bin/python3 "$here/make_initramfs.py" "$output" <"$staging/manifest"
