#!/usr/bin/env bash
# Tests the ZR file's writer and the zone journal's against real disks, in Debian's kernel booted
# under qemu (the HID guest's kernel and initramfs functions, tests/hid_vm):
#   1. one guest runs the fault tests: each writer on ext4 and on vfat over a device-mapper
#      "flakey" disk that fails every write and flush, and on a full file system;
#   2. then guests at once, each with a journal disk (ext4) and a USB stick (vfat) of its own,
#      measure and export zones with the program's writers, and are killed (the power cut) at
#      a random moment; each boots again, checks and mounts its disks, and checks that every
#      zone reported exported before the cut is whole in its ZR file or in the journal, and the
#      zone being measured in the journal with every landmark reported kept.
# Prints the figures and "N passed, N failed", and fails on any failed test, lost zone, file
# system left damaged, or time-out.
#
# usage: run.sh BUILD_DIR [CUTS]
#   CUTS: the power cuts in all (default 52), shared among FAIREZR_DISK_VM_GUESTS guests at once
#   (default 4; each takes one core, as qemu emulates the processor).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [CUTS]" >&2
    exit 2
fi
build=$1
cuts=${2:-52}
guests=${FAIREZR_DISK_VM_GUESTS:-4}
# A boot, with its checks, takes seconds; these only end a hung guest.
boot_time_limit=300
fault_time_limit=900
# In dependency order: virtio's disk, ext4 (with the checksum it asks the crypto layer for),
# vfat with its code page and character set, the device mapper with its flakey target.
modules=(virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci virtio_blk
    crc16 crc32c_generic mbcache jbd2 ext4 fat vfat nls_cp437 nls_ascii dm-mod dm-flakey)

"$root/tools/install-packages.sh" "$root/tests/hid_vm/packages.txt" "$here/packages.txt"
cmake --build "$build" --target disk_vm_fault_test disk_vm_zones
kernel=$("$root/tests/hid_vm/fetch_kernel.sh" "${modules[@]}")

work=$(mktemp -d)
cleanup() {
    # The guests still running when the run is cut short: ours alone, by their process number.
    for pid_file in "$work"/guest-*/qemu.pid; do
        [ -e "$pid_file" ] && kill -KILL "$(cat "$pid_file")" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
"$here/build_initramfs.sh" "$work/initramfs.cpio" "$build/bin" "$kernel" "${modules[@]}"

# boot FOLDER LOG APPEND DISK...: starts the guest in the background with the disks of FOLDER,
# its console written to LOG as it comes; its process number in FOLDER/qemu.pid.
boot() {
    local folder=$1 log=$2 append=$3
    shift 3
    local drives=() disk
    for disk in "$@"; do
        drives+=(-drive "file=$folder/$disk,format=raw,if=virtio")
    done
    qemu-system-x86_64 -accel tcg -cpu max -m 512 -display none -no-reboot -nodefaults \
        -serial "file:$log" -kernel "$kernel/vmlinux" -initrd "$work/initramfs.cpio" \
        -append "console=ttyS0 quiet panic=-1 $append" "${drives[@]}" </dev/null &
    echo $! >"$folder/qemu.pid"
}

# wait_for_line LOG TEXT SECONDS: true once a line of LOG starts with TEXT.
wait_for_line() {
    local waited=0
    while [ "$waited" -lt $(($3 * 10)) ]; do
        grep -q "^$2" "$1" 2>/dev/null && return 0
        sleep 0.1
        waited=$((waited + 1))
    done
    return 1
}

# wait_for_end FOLDER SECONDS: true once the guest of FOLDER has ended by itself.
wait_for_end() {
    local pid
    pid=$(cat "$1/qemu.pid")
    if ! timeout "$2" tail --pid="$pid" -f /dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null || true
        return 1
    fi
    wait "$pid" 2>/dev/null || true
}

# The zones that a run reported before its cut, for the next boot to check: every one exported
# (RUN-ZONE), and the one then being measured with the landmarks reported kept (RUN-ZONE:N).
expectations_of() {
    tr -d '\r' <"$1" | awk '
        /^disk-vm: kept / { kept[$3] = $4; last = $3 }
        /^disk-vm: exported / { exported[$3] = 1; list = list (list == "" ? "" : ",") $3 }
        END {
            if (last != "" && !(last in exported)) list = list (list == "" ? "" : ",") last ":" kept[last]
            print list
        }'
}

# cut_guest SLOT COUNT: COUNT runs, each killed at a random moment, then a boot that checks the
# last one. Writes SLOT's figures into its folder's summary.
cut_guest() {
    local folder=$work/guest-$1 count=$2
    mkdir -p "$folder"
    truncate -s 64M "$folder/journal.img" "$folder/stick.img"
    mke2fs -q -F -t ext4 "$folder/journal.img"
    mkfs.fat "$folder/stick.img" >/dev/null
    local expect="" run log append delay
    for run in $(seq 1 $((count + 1))); do
        log=$folder/boot-$run.log
        append="disk_vm.job=cut disk_vm.expect=$expect"
        [ "$run" -le "$count" ] && append="$append disk_vm.run=$run"
        boot "$folder" "$log" "$append" journal.img stick.img
        if [ "$run" -gt "$count" ]; then
            wait_for_end "$folder" "$boot_time_limit" || echo "disk-vm: the last check of guest $1 timed out" >>"$log"
        elif wait_for_line "$log" "disk-vm: working" "$boot_time_limit"; then
            # The cut: at a random moment of the zones' work, 0.2 s to 3 s in.
            delay=$(awk -v seed="$RANDOM$1$run" 'BEGIN { srand(seed); printf "%.2f", 0.2 + rand() * 2.8 }')
            sleep "$delay"
            kill -KILL "$(cat "$folder/qemu.pid")"
            wait "$(cat "$folder/qemu.pid")" 2>/dev/null || true
            echo "disk-vm: power cut after $delay s of work" >>"$log"
        else
            kill -KILL "$(cat "$folder/qemu.pid")" 2>/dev/null
            echo "disk-vm: guest $1 run $run never started its work" >>"$log"
        fi
        rm -f "$folder/qemu.pid"
        expect=$(expectations_of "$log")
    done
}

started=$SECONDS
echo "disk-vm: the fault tests on ext4 and vfat, a failing disk and a full one"
mkdir -p "$work/guest-faults"
truncate -s 16M "$work/guest-faults/spare.img"
boot "$work/guest-faults" "$work/faults.log" "disk_vm.job=faults" spare.img
fault_status=0
wait_for_end "$work/guest-faults" "$fault_time_limit" || fault_status=124
rm -f "$work/guest-faults/qemu.pid"
tr -d '\r' <"$work/faults.log" | grep -E '^\[|^disk-vm: ' || true
faults_seconds=$((SECONDS - started))

echo "disk-vm: $cuts power cuts over $guests guests at once"
cuts_started=$SECONDS
for slot in $(seq 1 "$guests"); do
    share=$((cuts / guests + (slot <= cuts % guests ? 1 : 0)))
    [ "$share" -gt 0 ] && cut_guest "$slot" "$share" &
done
wait
cuts_seconds=$((SECONDS - cuts_started))

# Each boot's check and the disks' state, the lost zones named; then the summary.
cat "$work"/guest-*/boot-*.log | tr -d '\r' | grep -E '^disk-vm: (lost|cannot|the journal|guest [0-9]|the last)' || true
cat "$work"/guest-*/boot-*.log | tr -d '\r' | awk \
    -v faults_status="$fault_status" -v faults_seconds="$faults_seconds" -v cuts_seconds="$cuts_seconds" \
    -v faults_log="$work/faults.log" -v guests="$guests" '
    /^disk-vm: power cut after / { cut++ }
    /^disk-vm: figures / {
        checks++
        for (i = 3; i <= NF; i++) { split($i, pair, "="); figure[pair[1]] += pair[2] }
    }
    /^disk-vm: check exit status [^0]/ { failed_checks++ }
    /^disk-vm: (e2fsck|fsck.fat) exit status / { if ($NF > 1) damaged++ }
    /^disk-vm: (guest .* never started|the last check .* timed out|cannot mount)/ { hung++ }
    END {
        while ((getline line < faults_log) > 0) {
            sub(/\r$/, "", line)
            if (line ~ /^\[       OK \] /) passed++
            if (line ~ /^\[  FAILED  \] .* \([0-9]+ ms\)$/) failed++
            if (line ~ /^disk-vm: fault tests exit status /) { n = split(line, words, " "); fault_exit = words[n] }
        }
        if (faults_status != 0 || fault_exit != 0 || passed + failed == 0) {
            print "disk-vm: the fault tests did not end well (guest status " faults_status ", tests exit status " fault_exit ")"
            failed++
        }
        printf "disk-vm: fault tests in %d s\n", faults_seconds
        printf "disk-vm: %d power cuts in %d s over %d guests at once\n", cut, cuts_seconds, guests
        printf "disk-vm: %d zones reported exported before a cut: %d whole in their ZR files after it, %d still in the journal, %d lost\n", figure["exported"], figure["whole"], figure["journal"], figure["lost"]
        printf "disk-vm: %d zones being measured at a cut: %d in the journal with every landmark reported kept, %d not\n", figure["measured"], figure["kept"], figure["stale"]
        printf "disk-vm: %d temporary files left by the cuts\n", figure["left"]
        # Each boot checks the cut before it: a zone lost, a damaged file system or a hung guest
        # is a failure.
        passed += checks - failed_checks
        failed += failed_checks + damaged + hung
        if (damaged > 0) print "disk-vm: " damaged " file system checks left errors"
        printf "%d passed, %d failed\n", passed, failed
        exit failed > 0 ? 1 : 0
    }'
