# shellcheck shell=bash
# Shared by the Windows build scripts: messages, the cache location and its recipe key.
# Sourced, not run.

FAIREZR_WINDOWS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck disable=SC2034 # used by the scripts that source this file
FAIREZR_REPO_DIR=$(cd "$FAIREZR_WINDOWS_DIR/../.." && pwd)
# shellcheck disable=SC2034
FAIREZR_MINGW_TRIPLET=x86_64-w64-mingw32
JOBS=${JOBS:-$(nproc)}

say() { printf '==> %s\n' "$*"; }
fail() {
    printf 'ERROR: %s\n' "$*" >&2
    exit 1
}

# Seconds since the epoch, and a duration in minutes and seconds, for the build times.
now() { date +%s; }
elapsed_since() {
    local seconds=$(($(now) - $1))
    printf '%dm%02ds' $((seconds / 60)) $((seconds % 60))
}

# The key of the cross-built libraries: the recipe files and the versions of the compilers and
# of the host Qt tools they are built with. A change to any of them builds a new cache.
recipe_key() {
    (
        cd "$FAIREZR_WINDOWS_DIR" || exit 1
        find mingw-w64.cmake packages.txt recipe -type f -print0 | sort -z |
            xargs -0 sha256sum
        dpkg-query -W -f='${Package} ${Version}\n' \
            g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
            mingw-w64-x86-64-dev qt6-base-dev-tools googletest
    ) | sha256sum | cut -c1-16
}

cache_root() { printf '%s\n' "${XDG_CACHE_HOME:-$HOME/.cache}/fairezr-windows"; }
