#!/usr/bin/env bash
# Runs the README's first lines as they are written, on the brand-new Debian 12 system that
# tools/fresh-debian-readme-check.sh made: the block of README.md marked
# "<!-- first lines: WHO -->", line by line, stopping at the first that fails, in a new folder
# under /tmp, with <repository-address> standing for a copy of the clone this system was given,
# owned by who runs the lines (git refuses a repository of another user).
#
#   root    as root, on the system as Debian installs it
#   user    as a user with sudo: sudo is installed first and the user "navigateur" made, with
#           sudo rights; sudo must say nothing on the way (it warns when the machine's name
#           cannot be looked up)
#
# Usage (in the clone, as root): tools/fresh-debian/readme_first_lines.sh root|user
set -euo pipefail
who=${1:?usage: $0 root|user}
clone=$(cd "$(dirname "$0")/../.." && pwd)

lines=$(awk -v marker="<!-- first lines: $who -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }
' "$clone/README.md")
if [ -z "$lines" ]; then
    echo "$0: README.md has no block marked <!-- first lines: $who -->" >&2
    exit 2
fi
lines=${lines//<repository-address>/file:///srv/fairezr.git}
printf 'The README'\''s first lines, %s:\n%s\n' "$who" "$lines"

case "$who" in
root)
    # The new system has no git yet: its first line installs it.
    cp -r "$clone/.git" /srv/fairezr.git
    cd "$(mktemp -d /tmp/readme.XXXXXX)"
    exec bash -e -x -c "$lines"
    ;;
user)
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >/dev/null
    apt-get install -y -q sudo >/dev/null
    useradd --create-home --shell /bin/bash --groups sudo navigateur
    # sudo asks for no password here: nobody is at the keyboard to type it.
    echo 'navigateur ALL=(ALL:ALL) NOPASSWD: ALL' >/etc/sudoers.d/navigateur
    cp -r "$clone/.git" /srv/fairezr.git
    chown -R navigateur: /srv/fairezr.git
    if [ -n "${XAUTHORITY:-}" ]; then
        install -o navigateur -m 600 "$XAUTHORITY" /home/navigateur/.Xauthority
    fi
    folder=$(su navigateur -c 'mktemp -d /tmp/readme.XXXXXX')
    set +e
    su --login navigateur --whitelist-environment=DISPLAY --command \
        "cd $folder && bash -e -x -c $(printf '%q' "$lines")" 2>&1 | tee /tmp/readme-output.txt
    status=${PIPESTATUS[0]}
    set -e
    if grep '^sudo: ' /tmp/readme-output.txt >&2; then
        echo "$0: sudo warned (above)" >&2
        status=1
    fi
    exit "$status"
    ;;
*)
    echo "usage: $0 root|user" >&2
    exit 2
    ;;
esac
