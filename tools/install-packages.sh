#!/usr/bin/env bash
# Installs the Debian packages named in the given list files (one per line, '#' starts a comment)
# that are not installed yet. Does nothing when every package is there.
set -euo pipefail

wanted=$(cat "$@" | sed -e 's/#.*//' | tr -s ' \t' '\n' | sed -e '/^$/d' | sort -u)
# A name without an architecture is the package of this machine's architecture, or of all: where
# dpkg has another architecture too (make arm64), it lists one instance of a library per
# architecture.
native=$(dpkg --print-architecture)
missing=""
for package in $wanted; do
    instances=$(dpkg-query -W -f='${Architecture} ${db:Status-Status}\n' "$package" 2>/dev/null || true)
    case $package in
    *:*) wanted_instance="[^ ]+ installed" ;;
    *) wanted_instance="($native|all) installed" ;;
    esac
    grep -qxE "$wanted_instance" <<<"$instances" || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

echo "Installing missing Debian packages:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -q
# shellcheck disable=SC2086
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
