#!/usr/bin/env bash
# The README's first lines, run as they are written on a brand-new Debian 12 system as Debian
# installs it (no git, no make): as root, then as a user with sudo, each in a system of its own
# (tools/fresh-debian-check.sh --bare). Their last line, make run, installs, builds and starts
# the program: its window opens on an X server of this machine (Xvfb, with openbox), where this
# script waits for it, keeps a picture of it and closes it through its close question, so that
# make run ends. A run passes when every line succeeds, the window opens and the program ends
# with exit code 0.
#
# Usage: sudo tools/fresh-debian-readme-check.sh [root] [user]     (both when none is named)
# Needs root, as tools/fresh-debian-check.sh does. The pictures go to
# /var/cache/fairezr-fresh-check/readme-WHO.png.
set -euo pipefail
tools_dir=$(cd "$(dirname "$0")" && pwd)
pictures=/var/cache/fairezr-fresh-check
export FAIREZR_TEST_ARTIFACTS=$pictures
# shellcheck source=SCRIPTDIR/../tests/desktop/x11_session.sh
. "$tools_dir/../tests/desktop/x11_session.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: makes Debian systems and so must run as root: sudo $0 $*" >&2
    exit 2
fi
"$tools_dir/install-packages.sh" "$tools_dir/fresh-debian/readme-check-packages.txt"
inside_x_server "$@"
[ $# -gt 0 ] || set -- root user

start_window_manager
# close_when_open WHO RUN: waits for the program's window while the run RUN goes on (the
# packages and the build come first), keeps its picture and answers its close question with Oui.
close_when_open() {
    local window="" question
    while [ -z "$window" ] && kill -0 "$2" 2>/dev/null; do
        sleep 1
        window=$(xdotool search --onlyvisible --name "^$FAIREZR_CAPTION\$" 2>/dev/null | head -n 1) || true
    done
    [ -n "$window" ] || return 1
    sleep 2
    import -window "$window" "$pictures/readme-$1.png" || true
    press "$window" alt+F4
    question=$(wait_for_window Avertissement 20) || return 1
    sleep 0.5
    press "$question" Return
}

for who in "$@"; do
    echo "==> the README's first lines, $who, in a brand-new Debian 12"
    "$tools_dir/fresh-debian-check.sh" --bare --display tools/fresh-debian/readme_first_lines.sh "$who" &
    run=$!
    window_closed=yes
    close_when_open "$who" "$run" || window_closed=no
    status=0
    wait "$run" || status=$?
    check "$who: every line of the README's first lines succeeds, make run included (exit $status)" \
        test "$status" -eq 0
    check "$who: make run opens the program's window, which closes on its close question" \
        test "$window_closed" = yes
done
kill "$window_manager" 2>/dev/null || true
finish
