#!/usr/bin/env bash
# Tests the HID layer against the Linux kernel's own HID stack with two fixtures: uhid devices
# (uhid, hid-generic, hidraw) on a minimal system, and a USB gadget on dummy_hcd that the
# guest's USB core enumerates and usbhid binds, with systemd-udevd and the project's udev rule.
# Boots Debian's kernel in qemu with the guest test program of BUILD_DIR as its only job, then
# prints the figures the guest measured and "N passed, N failed", and fails on any failed
# test, crash or time-out.
#
# usage: run.sh BUILD_DIR [--without-hid-generic | --without-usbhid] [--only PATTERNS]
#   --without-hid-generic  a negative control: without hid-generic no hidraw node ever
#                          appears, so every test must fail and so must the run;
#   --without-usbhid       a negative control: without usbhid the USB gadget is enumerated but
#                          gets no hidraw node, so every USB gadget test must fail;
#   --only PATTERNS        runs only the tests that match GoogleTest's filter patterns,
#                          separated by ':' (no negative part), as when one test is worked on.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# The whole guest run, boot included, takes well under this on two cores; it only ends a hung
# guest.
guest_time_limit=1800

usage() {
    echo "usage: $0 BUILD_DIR [--without-hid-generic | --without-usbhid] [--only PATTERNS]" >&2
    exit 2
}
if [ $# -lt 1 ]; then usage; fi
build=$1
shift
without=""
only=""
while [ $# -gt 0 ]; do
    case "$1" in
    --without-hid-generic) without=hid-generic ;;
    --without-usbhid) without=usbhid ;;
    --only)
        [ $# -ge 2 ] || usage
        # It goes on the kernel's command line: one word of the characters patterns use.
        [[ $2 =~ ^[A-Za-z0-9_*?./:]+$ ]] || usage
        only=$2
        shift
        ;;
    *) usage ;;
    esac
    shift
done
modules=()
for module in hid uhid hid-generic usb-common usbcore usbhid udc-core configfs libcomposite usb_f_hid dummy_hcd; do
    [ "$module" = "$without" ] || modules+=("$module")
done

"$root/tools/install-packages.sh" "$here/packages.txt"
cmake --build "$build" --target hid_vm_guest_test hid_vm_user_reader
kernel=$("$here/fetch_kernel.sh")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/build_initramfs.sh" "$work/initramfs.cpio" "$build/bin" "$kernel" "${modules[@]}"

echo "Booting the guest with the modules: ${modules[*]}"
started=$SECONDS
guest_status=0
timeout --kill-after=5 "$guest_time_limit" \
    qemu-system-x86_64 -accel tcg -cpu max -m 512 \
    -nographic -no-reboot -nodefaults -serial stdio \
    -kernel "$kernel/vmlinux" -initrd "$work/initramfs.cpio" \
    -append "console=ttyS0 quiet panic=-1${only:+ fairezr.only=$only}" </dev/null |
    stdbuf -oL tr -d '\r' | tee "$work/console.log" || guest_status=$?
echo # the console's last line may lack its end
echo "hid-vm: the guest ran for $((SECONDS - started)) s"

# GoogleTest's line for each finished test, the figures the tests print, and the guest /init's
# word on each of the two runs of the test program. A guest that never says it is done, or a
# run that ended badly after its last test, counts as one failure more.
awk -v guest_status="$guest_status" '
    /^\[       OK \] / { passed++ }
    /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { failed++ }
    /^hid-vm: .*(reports\/s|cycles in|signals to|listings of|raced|unplugs while)/ { figures = figures $0 "\n" }
    /^hid-vm: .* fixture exit status [0-9]+$/ { runs++; if ($NF != 0) badly_ended++ }
    /^hid-vm: guest done$/ { finished = 1 }
    END {
        printf "%s", figures
        if (guest_status != 0) {
            print "hid-vm: qemu ended with status " guest_status " (124: time-out)"
        }
        if (!finished || runs != 2) {
            print "hid-vm: the guest did not finish its two runs of the test program"
            failed++
        } else if (badly_ended > 0 && failed == 0) {
            print "hid-vm: a run of the test program ended badly"
            failed++
        } else if (passed + failed == 0) {
            print "hid-vm: the test program ran no test"
            failed++
        }
        printf "%d passed, %d failed\n", passed, failed
        exit (failed > 0 || guest_status != 0) ? 1 : 0
    }' "$work/console.log"
