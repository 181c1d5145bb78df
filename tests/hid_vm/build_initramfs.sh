#!/usr/bin/env bash
# Writes the guest's initramfs: static busybox, the guest /init, the test programs of BUILD_BIN
# with the shared libraries they load, systemd-udevd with Debian's udev rules and the project's
# rule, and the named kernel modules, loaded in the order given.
# usage: build_initramfs.sh OUTPUT BUILD_BIN KERNEL_DIR MODULE...
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
output=$1
build_bin=$2
kernel=$3
shift 3

busybox=/bin/busybox
if ldd "$busybox" >/dev/null 2>&1; then
    echo "build_initramfs.sh: $busybox is not static (install busybox-static)" >&2
    exit 1
fi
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
printf '%s\n' "$@" >"$staging/modules"

# Every absolute path ldd names: the libraries and the program interpreter.
libraries=$(for program in "${programs[@]}" "$udevadm"; do ldd "$program"; done |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\//) print $i }' | sort -u)

{
    for folder in /bin /dev /proc /run /sys /tmp /etc /etc/hid-vm /etc/udev /etc/udev/rules.d /lib \
        /lib/modules /lib/systemd /lib/udev /lib/udev/rules.d /usr /usr/bin /test; do
        echo "dir $folder 755"
    done
    echo "nod /dev/console 600 c 5 1"
    echo "file /bin/busybox $busybox 755"
    echo "file /init $here/guest_init.sh 755"
    echo "file /etc/hid-vm/modules $staging/modules 644"
    for module in "$@"; do
        echo "file /lib/modules/$module.ko $kernel/$module.ko 644"
    done
    for program in "${programs[@]}"; do
        echo "file /test/$(basename "$program") $program 755"
    done
    # udevd is udevadm under another name.
    echo "file /usr/bin/udevadm $udevadm 755"
    echo "slink /lib/systemd/systemd-udevd /usr/bin/udevadm 777"
    for rule in "${udev_rules[@]}"; do
        echo "file /lib/udev/rules.d/$(basename "$rule") $rule 644"
    done
    echo "file /lib/udev/rules.d/69-fairezr-sensor.rules $root/packaging/linux/69-fairezr-sensor.rules 644"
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
