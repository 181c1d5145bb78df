#!/usr/bin/env bash
# Tests the HID layer against the Linux kernel's own HID stack (uhid, hid-generic, hidraw):
# boots Debian's kernel in qemu with the guest test program of BUILD_DIR as its only job,
# then prints "N passed, N failed" and fails on any failed test, crash or time-out.
#
# usage: run.sh BUILD_DIR [--without-hid-generic]
#   --without-hid-generic  the negative control: without hid-generic no hidraw node ever
#                          appears, so every test must fail and so must the run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program_name=hid_vm_guest_test
# The whole guest run, boot included, takes well under this; it only ends a hung guest.
guest_time_limit=100

usage() {
    echo "usage: $0 BUILD_DIR [--without-hid-generic]" >&2
    exit 2
}
if [ $# -lt 1 ] || [ $# -gt 2 ]; then usage; fi
build=$1
modules=(hid uhid hid-generic)
case "${2-}" in
"") ;;
--without-hid-generic) modules=(hid uhid) ;;
*) usage ;;
esac

"$root/tools/install-packages.sh" "$here/packages.txt"
cmake --build "$build" --target "$program_name"
kernel=$("$here/fetch_kernel.sh")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/build_initramfs.sh" "$work/initramfs.cpio" "$build/bin/$program_name" "$kernel" "${modules[@]}"

echo "Booting the guest with the modules: ${modules[*]}"
guest_status=0
timeout --kill-after=5 "$guest_time_limit" \
    qemu-system-x86_64 -accel tcg -cpu max -m 512 \
    -nographic -no-reboot -nodefaults -serial stdio \
    -kernel "$kernel/vmlinux" -initrd "$work/initramfs.cpio" \
    -append "console=ttyS0 quiet panic=-1" </dev/null |
    tr -d '\r' | tee "$work/console.log" || guest_status=$?
echo # the console's last line may lack its end

# GoogleTest's line for each finished test, and the guest /init's last word. A guest that
# never says how the program ended, or a program that ended badly after its last test,
# counts as one failure more.
awk -v guest_status="$guest_status" '
    /^\[       OK \] / { passed++ }
    /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { failed++ }
    /^hid-vm: guest test exit status [0-9]+$/ { finished = 1; program_status = $NF }
    END {
        if (guest_status != 0) {
            print "hid-vm: qemu ended with status " guest_status " (124: time-out)"
        }
        if (!finished) {
            print "hid-vm: the guest did not finish its test program"
            failed++
        } else if (program_status != 0 && failed == 0) {
            print "hid-vm: the test program ended with status " program_status
            failed++
        } else if (passed + failed == 0) {
            print "hid-vm: the test program ran no test"
            failed++
        }
        printf "%d passed, %d failed\n", passed, failed
        exit (failed > 0 || guest_status != 0) ? 1 : 0
    }' "$work/console.log"
