#!/usr/bin/env bash
# Tests the Windows program against the Linux kernel's own HID stack: boots Debian's kernel in
# qemu with the host's root shared read-only over 9p, and runs there, under Wine, the Windows
# build's HID tests and fairezr.exe on a uhid sensor and a USB gadget sensor that the guest's
# USB core enumerates and usbhid binds (guest_session.sh says what is checked). Prints the
# guest's checks and "N passed, N failed", and fails on any failed check, crash or time-out.
# Screenshots go to WINDOWS_BUILD/test-artifacts/wine-vm/.
#
# usage: run.sh BUILD_DIR WINDOWS_BUILD_DIR [--without-hid-generic | --without-usbhid]
#   BUILD_DIR          the Linux build, for the guest's sensor driver
#   WINDOWS_BUILD_DIR  the Windows build (tools/windows/build.sh), its programs and tests
#   --without-hid-generic  a negative control: no hidraw node ever appears, so Wine sees no
#                          device and every check that needs one must fail;
#   --without-usbhid       a negative control: the USB sensor gets no hidraw node, so every
#                          check of the USB sensor must fail.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# The whole guest run takes a few minutes; this only ends a hung guest.
guest_time_limit=900

usage() {
    echo "usage: $0 BUILD_DIR WINDOWS_BUILD_DIR [--without-hid-generic | --without-usbhid]" >&2
    exit 2
}
if [ $# -lt 2 ] || [ $# -gt 3 ]; then usage; fi
build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
without=""
case "${3-}" in
"") ;;
--without-hid-generic) without=hid-generic ;;
--without-usbhid) without=usbhid ;;
*) usage ;;
esac
# In the order they load: virtio's PCI transport and 9p for the host's root, overlayfs, then
# the HID and USB stacks of tests/hid_vm.
modules=()
for module in virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci 9pnet 9pnet_virtio \
    netfs fscache 9p overlay hid uhid hid-generic usb-common usbcore usbhid udc-core configfs libcomposite \
    usb_f_hid dummy_hcd; do
    [ "$module" = "$without" ] || modules+=("$module")
done

"$root/tools/install-packages.sh" "$root/tests/hid_vm/packages.txt" "$root/tools/windows/test-packages.txt"
for program in fairezr.exe fairezr-sim.exe; do
    [ -f "$windows_build/deploy/$program" ] || {
        echo "run.sh: $windows_build/deploy/$program is missing: build it with tools/windows/build.sh" >&2
        exit 1
    }
done
cmake --build "$build" --target wine_vm_sensor_driver
kernel=$("$root/tests/hid_vm/fetch_kernel.sh")

# The prefix is made here: wineboot takes more than ten times longer in the guest.
# shellcheck source=SCRIPTDIR/../../tools/windows/lib/common.sh
. "$root/tools/windows/lib/common.sh"
# shellcheck source=SCRIPTDIR/../../tools/windows/lib/wine.sh
. "$root/tools/windows/lib/wine.sh"
prefix=$windows_build/wine-vm-prefix
wine_prepare_prefix "$prefix"
# Wine's HID bus waits for SDL's devices unless told that there is no SDL; it then lists the
# hidraw nodes that udev reports.
wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f >/dev/null
wineserver --wait

artifacts=$windows_build/test-artifacts/wine-vm
rm -rf "$artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/etc"
printf '%s\n' "${modules[@]}" >"$work/modules"
{
    printf 'session=%q\n' "$here/guest_session.sh"
    printf 'artifacts=%q\n' "$artifacts"
    printf 'driver=%q\n' "$build/bin/wine_vm_sensor_driver"
    printf 'windows_build=%q\n' "$windows_build"
    printf 'prefix=%q\n' "$prefix"
} >"$work/session"
{
    for folder in /bin /dev /proc /sys /etc /etc/wine-vm /lib /lib/modules; do
        echo "dir $folder 755"
    done
    echo "nod /dev/console 600 c 5 1"
    echo "file /bin/busybox /bin/busybox 755"
    echo "file /init $here/guest_init.sh 755"
    echo "file /etc/wine-vm/modules $work/modules 644"
    echo "file /etc/wine-vm/session $work/session 644"
    for module in "${modules[@]}"; do
        echo "file /lib/modules/$module.ko $kernel/$module.ko 644"
    done
} | /usr/bin/python3 "$root/tests/hid_vm/make_initramfs.py" "$work/initramfs.cpio"

echo "Booting the guest with the modules: ${modules[*]}"
started=$SECONDS
guest_status=0
# Nehalem: with -cpu max, Windows programs crash on the guest kernel's iretq, and without SMAP
# Qt draws its windows black.
timeout --kill-after=5 "$guest_time_limit" \
    qemu-system-x86_64 -accel tcg -cpu Nehalem -m 2048 \
    -nographic -no-reboot -nodefaults -serial stdio \
    -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
    -virtfs local,path="$artifacts",mount_tag=artifacts,security_model=none,multidevs=remap \
    -kernel "$kernel/vmlinux" -initrd "$work/initramfs.cpio" \
    -append "console=ttyS0 quiet panic=-1" </dev/null |
    stdbuf -oL tr -d '\r' | tee "$work/console.log" || guest_status=$?
echo # the console's last line may lack its end
echo "wine-vm: the guest ran for $((SECONDS - started)) s"

awk -v guest_status="$guest_status" '
    /^(ok|FAILED): / { checks++ }
    /^[0-9]+ passed, [0-9]+ failed$/ { passed = $1; failed = $3; counted = 1 }
    /^wine-vm: session exit status [0-9]+$/ { status = $NF; ended = 1 }
    /^wine-vm: guest done$/ { finished = 1 }
    END {
        if (guest_status != 0) {
            print "wine-vm: qemu ended with status " guest_status " (124: time-out)"
        }
        if (!finished || !ended || !counted) {
            print "wine-vm: the guest session did not finish"
            failed++
        } else if (status != 0 && failed == 0) {
            print "wine-vm: the guest session ended badly"
            failed++
        } else if (checks == 0) {
            print "wine-vm: the guest session ran no check"
            failed++
        }
        printf "%d passed, %d failed\n", passed, failed
        exit (failed > 0 || guest_status != 0) ? 1 : 0
    }' "$work/console.log"
