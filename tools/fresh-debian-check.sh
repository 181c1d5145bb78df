#!/usr/bin/env bash
# Runs a command in a clone of this repository's HEAD inside a brand-new Debian 12 system: the
# minimal system with apt, plus git and make, as a new user's or CI's new machine has it. A step
# that reads what it never installed fails here, even on a machine that has it.
#
#   tools/fresh-debian-check.sh [--bare] [--display] [--] COMMAND [ARG...]
#       e.g.  tools/fresh-debian-check.sh make test
#
#   --bare      the system as Debian installs it, without git and make (the README's first lines
#               install them)
#   --display   the command's windows show on this machine's X server: DISPLAY is passed on, and
#               the X server's cookie (XAUTHORITY) copied into the new system
#
# Needs root (mmdebstrap, mounts, chroot) and Debian's archive. The base system is made once with
# mmdebstrap and kept as a tarball; each run unpacks it into a new root under the check's folder,
# /var/cache/fairezr-fresh-check, and removes it afterwards. The root is a mount point of its own
# with /proc, /sys, /dev and a tmpfs /tmp (tools/fresh-debian/enter.sh), in a mount and PID
# namespace of the run's own. Shared with this machine so that a run stays fast:
#   - the caches keyed on their recipes, the Windows libraries and the guest kernel: bind mounts
#     of ${XDG_CACHE_HOME:-$HOME/.cache}/fairezr-windows and .../fairezr-hid-vm;
#   - the downloaded .deb files: hard links from and to a pool in the check's folder, not a
#     shared download folder, because apt fails at once, without waiting, when another apt holds
#     the lock of its download folder.
# Installed packages and dpkg's state are never shared. CI, JOBS and FAIREZR_WERROR are passed on
# to the command.
# Exit status: the command's; 2 when the check cannot run.
set -euo pipefail

tools_dir=$(cd "$(dirname "$0")" && pwd)
check_dir=/var/cache/fairezr-fresh-check
pool=$check_dir/debs
cache_home=${XDG_CACHE_HOME:-${HOME:?}/.cache}

# The base system, and the sources a new Debian 12 installation has. A change here makes a new
# base (its file name is keyed on these).
suite=bookworm
sources=(
    "deb http://deb.debian.org/debian $suite main"
    "deb http://deb.debian.org/debian $suite-updates main"
    "deb http://deb.debian.org/debian-security $suite-security main"
)
base_name=base
mmdebstrap_options=(--quiet --variant=apt "--include=git,make" --format=tar)

say() { printf 'fresh-debian-check: %s\n' "$*" >&2; }
usage() {
    echo "usage: $0 [--bare] [--display] [--] COMMAND [ARG...]" >&2
    exit 2
}

display=no
while [ $# -gt 0 ]; do
    case "$1" in
    --bare)
        base_name=bare
        mmdebstrap_options=(--quiet --variant=apt --format=tar)
        ;;
    --display) display=yes ;;
    --) shift && break ;;
    *) break ;;
    esac
    shift
done
[ $# -gt 0 ] || usage
if [ "$display" = yes ] && { [ -z "${DISPLAY:-}" ] || [ ! -r "${XAUTHORITY:-}" ]; }; then
    say "--display needs DISPLAY and a readable XAUTHORITY file (run it under xvfb-run, for example)"
    exit 2
fi
case "$1" in -*) usage ;; esac
if [ "$(id -u)" -ne 0 ]; then
    say "makes a Debian system, mounts and chroots into it, and so must run as root: sudo $0 $*"
    exit 2
fi

repo=$(git -C "$tools_dir/.." rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
    say "uncommitted changes are not part of the check: it runs the commit $(git -C "$repo" rev-parse --short HEAD)"
fi

"$repo/tools/install-packages.sh" "$tools_dir/fresh-debian/packages.txt"
mkdir -p "$check_dir/roots" "$pool"

# make_base FILE: the base system as a tarball, made once.
make_base() {
    local base=$1
    if [ ! -s "$base" ]; then
        say "making the base system with mmdebstrap (once)"
        mmdebstrap "${mmdebstrap_options[@]}" "$suite" "$base.part" "${sources[@]}"
        mv "$base.part" "$base"
        find "$check_dir" -maxdepth 1 -name "$base_name-*.tar" ! -path "$base" -delete
    fi
}

# Roots that a run killed outright left behind: each run holds a lock on its root as long as it
# lives, so a root whose lock is free is no one's.
remove_abandoned_roots() {
    local lock
    for lock in "$check_dir"/roots/*.lock; do
        [ -e "$lock" ] || continue
        if flock --nonblock "$lock" true; then
            rm -rf --one-file-system "${lock%.lock}"
            rm -f "$lock"
        fi
    done
}

# The .deb files the run downloaded go to the pool, for the next runs.
keep_downloads() {
    find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -links 1 \
        -exec cp --link --no-clobber -t "$pool" {} +
}

start=$SECONDS
key=$(printf '%s\n' "${mmdebstrap_options[@]}" "$suite" "${sources[@]}" | sha256sum | cut -c1-16)
# One run at a time makes the base, clears what killed runs left and takes its own root.
exec 9>"$check_dir/check.lock"
flock 9
make_base "$check_dir/$base_name-$key.tar"
remove_abandoned_roots
root=$(mktemp -d "$check_dir/roots/run.XXXXXX")
exec 8>"$root.lock"
flock 8
exec 9>&-
# shellcheck disable=SC2317 # run by the trap
remove_root() {
    rm -rf --one-file-system "$root"
    rm -f "$root.lock"
}
trap remove_root EXIT

tar -C "$root" --numeric-owner -xf "$check_dir/$base_name-$key.tar"
find "$pool" -maxdepth 1 -name '*.deb' -exec cp --link -t "$root/var/cache/apt/archives" {} +
cp /etc/resolv.conf "$root/etc/resolv.conf"
# As Debian's installer writes it: with the machine's own name, which sudo looks up.
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' \
    "$(hostname)" >"$root/etc/hosts"
# The X server is reached through its abstract socket, which the new system shares with this one.
if [ "$display" = yes ]; then
    install -m 600 "$XAUTHORITY" "$root/root/.Xauthority"
    export FAIREZR_FRESH_DISPLAY=$DISPLAY
fi
git clone --quiet --no-hardlinks "$repo" "$root/root/fairezr"
if [ "$(git -C "$root/root/fairezr" rev-parse HEAD)" != "$head" ]; then
    say "the clone of $repo is not at its HEAD $head (a detached HEAD on no branch?)"
    exit 2
fi

say "set up in $((SECONDS - start)) s; running '$*' in a new Debian 12 system, commit ${head:0:7}"
# The command's own last lines end the output: CI reads its closing line. Should this script be
# killed, the namespace is killed with it (--kill-child).
status=0
unshare --mount --propagation private --pid --fork --kill-child \
    "$tools_dir/fresh-debian/enter.sh" "$root" "$cache_home" "$@" || status=$?
keep_downloads
exit "$status"
