#!/usr/bin/env bash
# shellcheck disable=SC2317 # the functions are run by check and the trap
# Makes a new arm64 Debian 12 system with mmdebstrap, installs the arm64 package built in
# BUILD_DIR into it with apt, as on a Raspberry Pi or an ARM laptop, checks that
# apt took the package's architecture and dependencies, and starts the installed program in it,
# on an X server of this machine, and closes it through its close question.
# Runs where the kernel starts aarch64 programs through the emulator: dpkg runs the packages'
# scripts there (tools/arm64/with_arm64_binfmt.sh starts it so). Needs root, mmdebstrap, file
# and the window tests' packages (xvfb, openbox, xdotool, wmctrl, x11-utils).
# Prints one line per check, then "N passed, N failed".
#
# usage: install_test.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
arm64_dir=$(cd "$(dirname "$0")" && pwd)
repo_dir=$(cd "$arm64_dir/../.." && pwd)
build_dir=$(cd "$1" && pwd)
suite=bookworm
sources=(
    "deb http://deb.debian.org/debian $suite main"
    "deb http://deb.debian.org/debian $suite-updates main"
    "deb http://deb.debian.org/debian-security $suite-security main"
)

passed=0
failed=0
check() { # check DESCRIPTION COMMAND...
    local description=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $description"
    else
        failed=$((failed + 1))
        echo "FAILED: $description"
    fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

# shellcheck disable=SC2012 # our package file names hold no white space
deb=$(ls -t "$build_dir"/fairezr_*_arm64.deb 2>/dev/null | head -n 1) || true
if [ -z "$deb" ]; then
    check "a package fairezr_*_arm64.deb in $build_dir" false
    finish
fi
echo "package: $deb"

# The new system lies in the build folder, its mounts in this process's mount namespace. It is
# removed only once nothing is mounted below it, so that nothing of this machine goes with it.
work_dir=$(mktemp -d)
root=$build_dir/arm64-root
mounted=()
clean_up() {
    local index
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
        # Lazily: mounts brought in whole from this machine (/dev) may only leave whole.
        umount --lazy "${mounted[index]}" || true
    done
    if findmnt -rn -o TARGET | grep -qF "$root/"; then
        echo "$0: $root keeps mounts; not removed" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    rm -rf "$work_dir"
}
trap clean_up EXIT
# What a run killed outright left (its mounts went with its namespace).
rm -rf --one-file-system "$root"
rm -rf --one-file-system "$root"

# /sys is not a file system a user namespace may mount, and nothing here needs the new system's own.
if mmdebstrap --quiet --mode=root --architectures=arm64 --variant=apt --skip=chroot/mount/sys \
    "$suite" "$root" "${sources[@]}" >"$work_dir/mmdebstrap.log" 2>&1; then
    check "mmdebstrap made an arm64 Debian 12 system" true
else
    cat "$work_dir/mmdebstrap.log"
    check "mmdebstrap made an arm64 Debian 12 system" false
    finish
fi
check "the new system's programs are aarch64" grep -q 'ARM aarch64' <(file -L "$root/usr/bin/apt-get")

cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/root/"
mount -t proc proc "$root/proc"
mounted+=("$root/proc")
mount --rbind /dev "$root/dev"
mounted+=("$root/dev")

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# mmdebstrap leaves no package list behind.
in_root apt-get update -q >"$work_dir/apt-update.log" 2>&1 || cat "$work_dir/apt-update.log"
# Without the packages that its dependencies only recommend: what the package depends on must
# be enough for the program to start.
if in_root apt-get install -y -q --no-install-recommends "/root/$(basename "$deb")" \
    >"$work_dir/apt-install.log" 2>&1; then
    check "apt-get install $(basename "$deb") in the new system" true
else
    cat "$work_dir/apt-install.log"
    check "apt-get install $(basename "$deb") in the new system" false
    finish
fi
installed_architecture() {
    # shellcheck disable=SC2016 # dpkg-query's format, not the shell's
    [ "$(in_root dpkg-query -W -f='${Architecture}' fairezr)" = arm64 ]
}
check "dpkg has fairezr installed for arm64" installed_architecture
for program in fairezr fairezr-sim; do
    check "/usr/bin/$program is an aarch64 program" grep -q 'ARM aarch64' <(file -L "$root/usr/bin/$program")
done
# The window is laid out for Liberation Sans: the package brought its faces.
has_the_faces() {
    in_root dpkg-query -W fonts-liberation >/dev/null
}
check "fonts-liberation came with the package" has_the_faces

# The installed program, started in the new system on this machine's X server (whose socket is
# reached by its abstract name), with a copy of the server's authority file. The starter is
# named as the program, whose name the window's class must be.
mkdir "$work_dir/in-root"
cat >"$work_dir/in-root/fairezr" <<EOF
#!/bin/sh
set -e
cp "\$XAUTHORITY" "$root/tmp/xauthority"
mkdir -p -m 700 "$root/tmp/runtime"
exec chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="\$DISPLAY" \\
    XAUTHORITY=/tmp/xauthority XDG_RUNTIME_DIR=/tmp/runtime /usr/bin/fairezr
EOF
chmod +x "$work_dir/in-root/fairezr"
# In a network of its own, where its X server meets no other (see with_arm64_binfmt.sh). Its
# checks count here, from its lines.
unshare --net "$repo_dir/tests/package/close_through_question.sh" "$work_dir/in-root/fairezr" "$work_dir" \
    >"$work_dir/window.log" 2>&1 || true
cat "$work_dir/window.log"
passed=$((passed + $(grep -c '^ok: ' "$work_dir/window.log" || true)))
failed=$((failed + $(grep -c '^FAILED: ' "$work_dir/window.log" || true)))
grep -qE '^(ok|FAILED): ' "$work_dir/window.log" || check "the window test under Xvfb ran" false
finish
