#!/usr/bin/env bash
# Runs COMMAND where the kernel starts aarch64 programs through qemu-aarch64-static, as it starts
# native ones: a test script that runs the aarch64 program, a test program that starts another,
# dpkg running an arm64 package's scripts. Emulating the program named on the command line is not
# enough for those, and this machine's kernel may register no emulator for everyone (binfmt_misc
# unmounted, no systemd-binfmt).
#
# Where aarch64 programs already run (a registered emulator, an ARM machine), COMMAND runs as it
# is. Otherwise it runs in a user, mount and PID namespace of its own with a binfmt_misc of that
# namespace (Linux 6.7 and later give each user namespace one), which registers the emulator for
# COMMAND and what it starts, and for no other process on the machine. The user namespace maps
# every user and group to itself, so that files keep their owners and root stays root.
#
# --private-network gives the namespace a network of its own, without even a loopback: there an
# X server's abstract socket meets no other X server's. (xvfb-run -a chooses a display by the
# lock files in /tmp, which a new system's /tmp, as tools/fresh-debian-check.sh makes it, does
# not share with this machine's X servers.)
#
# usage: with_arm64_binfmt.sh [--private-network] COMMAND [ARG...]
# Exit status: COMMAND's; 3, with the reason on standard error, when aarch64 programs cannot be
# made to run here.
set -euo pipefail

namespaces=(--user --mount --pid)
if [ "${1-}" = --private-network ]; then
    namespaces+=(--net)
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--private-network] COMMAND [ARG...]" >&2
    exit 2
fi
emulator=/usr/bin/qemu-aarch64-static
# arm64's dynamic loader, from libc6:arm64: an aarch64 program that answers without arguments.
probe=/lib/ld-linux-aarch64.so.1

if "$probe" --version >/dev/null 2>&1; then
    exec "$@"
fi
if [ ! -x "$emulator" ] || [ ! -e "$probe" ]; then
    echo "$0: $emulator or $probe is missing (packages qemu-user-static and libc6:arm64)" >&2
    exit 3
fi

# Inside the namespace, once its maps are written: a /proc of its PID namespace, its own
# binfmt_misc, the emulator registered there. Fixed ("F"): the kernel opens the emulator now, so
# that it runs in a chroot too; "P": the program sees the name it was started under.
if [ "${1-}" = --inside ]; then
    shift
    mount --make-rprivate /
    mount -t proc proc /proc
    if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null; then
        echo "$0: this kernel ($(uname -r)) gives a user namespace no binfmt_misc of its own (Linux 6.7 and later do)" >&2
        exit 3
    fi
    printf '%s' ':qemu-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$emulator"':FP' \
        >/proc/sys/fs/binfmt_misc/register
    "$probe" --version >/dev/null
    # Not exec: this shell is the namespace's first process, whose parent an X server takes for
    # none, so that it would never tell xvfb-run that it is ready.
    status=0
    "$@" || status=$?
    exit "$status"
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "$0: maps every user to itself in a user namespace, and so must run as root" >&2
    exit 3
fi
if ! unshare --user true 2>/dev/null; then
    echo "$0: this system makes no user namespace (in a chroot, or user namespaces are turned off)" >&2
    exit 3
fi

# The child waits until this script has written its maps: a process of a new user namespace is
# no one until then, and may open no file. So it talks over two pipes opened before: fd 3 where
# it says that it is in the namespace, fd 4 where it waits for the word.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/in" "$fifo_dir/mapped"
exec 3<>"$fifo_dir/in" 4<>"$fifo_dir/mapped"
rm -rf "$fifo_dir"
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
unshare "${namespaces[@]}" --fork bash -c 'echo >&3; read -r _ <&4; exec 3>&- 4>&- "$@"' \
    child "$self" --inside "$@" &
namespace_process=$!
read -r _ <&3
echo "0 0 4294967295" >"/proc/$namespace_process/uid_map"
echo "0 0 4294967295" >"/proc/$namespace_process/gid_map"
echo >&4
exec 3>&- 4>&-
status=0
wait "$namespace_process" || status=$?
exit "$status"
