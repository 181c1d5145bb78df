#!/usr/bin/env bash
# Runs COMMAND as root in /root/fairezr, the clone in the new system unpacked in ROOT, with ROOT
# as its root.
# tools/fresh-debian-check.sh starts it as the first process of a mount and PID namespace of its
# own: the mounts made here belong to that namespace alone, and whatever the command leaves
# running ends with this script.
#
# usage: enter.sh ROOT CACHE_HOME COMMAND [ARG...]
#   CACHE_HOME  the folder of this machine's caches whose fairezr-windows and fairezr-hid-vm
#               the new system shares
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 ROOT CACHE_HOME COMMAND [ARG...]" >&2
    exit 2
fi
root=$1
cache_home=$2
shift 2

# The root is a mount point of its own, as on a real machine: tests make the mounts below "/"
# private, which needs "/" to be one.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
# The caches keyed on their recipes: the cross-built Windows libraries and the guest kernel.
for cache in fairezr-windows fairezr-hid-vm; do
    mkdir -p "$cache_home/$cache" "$root/root/.cache/$cache"
    mount --bind "$cache_home/$cache" "$root/root/.cache/$cache"
done

# A login's environment, and what CI sets for its run.
environment=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 TERM=dumb
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
for variable in CI JOBS FAIREZR_WERROR; do
    if [ -n "${!variable+set}" ]; then
        environment+=("$variable=${!variable}")
    fi
done
# The X server that tools/fresh-debian-check.sh --display was given, and its cookie.
if [ -n "${FAIREZR_FRESH_DISPLAY:-}" ]; then
    environment+=("DISPLAY=$FAIREZR_FRESH_DISPLAY" XAUTHORITY=/root/.Xauthority)
fi
# The new system becomes the root of this mount namespace, as on a real machine, rather than a
# chroot in it: a process in a chroot may make no user namespace, which make arm64 needs
# (tools/arm64/with_arm64_binfmt.sh). This machine's root goes aside below it, then away.
mkdir "$root/.machine-root"
cd "$root"
pivot_root . .machine-root
/.machine-root/usr/bin/umount --lazy /.machine-root
rmdir /.machine-root
# shellcheck disable=SC2016 # "$@" is expanded by the shell in the new system
exec /usr/bin/env -i "${environment[@]}" \
    /bin/bash -c 'cd /root/fairezr && exec "$@"' enter.sh "$@" </dev/null
