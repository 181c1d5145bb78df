#!/usr/bin/env bash
# Installs the Debian package built in BUILD_DIR on this machine, checks what it installed,
# starts the installed program under Xvfb and closes it through its close question, then
# removes the package again and checks that nothing it installed is left behind.
# Needs root (it runs apt-get), lintian, desktop-file-utils, appstream and the packages of
# the window tests (xvfb, xauth, openbox, xdotool, wmctrl, x11-utils).
#
# usage: tests/package/run.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: installs a package on this machine and so must run as root" >&2
    exit 2
fi

tests_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$tests_dir/../.." && pwd)
build_dir=$(cd "$1" && pwd)
package=fairezr
application_id=example.fairezr.Fairezr
desktop_file=/usr/share/applications/fairezr.desktop
simulator_desktop_file=/usr/share/applications/fairezr-sim.desktop
metainfo_file=/usr/share/metainfo/$application_id.metainfo.xml
export DEBIAN_FRONTEND=noninteractive

# shellcheck source=../support/checks.sh
. "$tests_dir/../support/checks.sh"

# After a version change several packages may lie in the build folder: the newest is the one just built.
# shellcheck disable=SC2012 # our package file names hold no white space
deb=$(ls -t "$build_dir"/${package}_*.deb 2>/dev/null | head -n 1) || true
if [ -z "$deb" ]; then
    check_failed "a package ${package}_*.deb in $build_dir (run 'make package' first)"
    give_up
fi
echo "package: $deb"

if dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -x installed >/dev/null; then
    echo "$0: $package is already installed here; remove it first: apt-get remove --purge $package" >&2
    exit 2
fi

work_dir=$(mktemp -d)
installed=no
clean_up() {
    if [ "$installed" = yes ]; then
        apt-get remove --purge -y -q "$package" >/dev/null 2>&1 || true
    fi
    rm -rf "$work_dir"
}
trap clean_up EXIT
trap 'exit 130' INT TERM
# The installed programs keep their zone journal, its lock and their settings here, not in the
# home folder of whoever runs the test.
export XDG_DATA_HOME=$work_dir/data

# --- the package file ---

check "lintian reports no error" lintian --fail-on error "$deb"

# The window is laid out for Liberation Sans and Liberation Sans Narrow: the package brings them.
depends_on() {
    dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -xF "$1" >/dev/null
}
check "the package depends on fonts-liberation" depends_on fonts-liberation
# Qt's Wayland plugin is offered, not brought: without it a Wayland session runs the program
# through XWayland, as on X11.
suggests_only() {
    dpkg-deb -f "$deb" Suggests | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -xF "$1" >/dev/null &&
        ! dpkg-deb -f "$deb" Depends Recommends | grep -qF "$1"
}
check "the package suggests qt6-wayland, and neither depends on it nor recommends it" suggests_only qt6-wayland

# --- installing it ---

if apt-get install -y -q "$deb" >"$work_dir/apt-install.log" 2>&1; then
    installed=yes
    check_passed "apt-get install $deb"
else
    cat "$work_dir/apt-install.log"
    check_failed "apt-get install $deb"
    give_up
fi

dpkg -L "$package" >"$work_dir/files"

is_installed_file() {
    grep -qxF "$1" "$work_dir/files" && [ -f "$1" ]
}
for path in /usr/bin/fairezr /usr/bin/fairezr-sim "$desktop_file" "$simulator_desktop_file" "$metainfo_file" \
    /usr/share/icons/hicolor/32x32/apps/fairezr.png /usr/share/icons/hicolor/256x256/apps/fairezr.png \
    /usr/share/icons/hicolor/scalable/apps/fairezr.svg /usr/lib/udev/rules.d/69-fairezr-sensor.rules \
    /usr/share/doc/fairezr/copyright /usr/share/doc/fairezr/changelog.gz \
    /usr/share/doc/fairezr/guide-du-navigateur.html /usr/share/man/man1/fairezr.1.gz \
    /usr/share/man/fr/man1/fairezr.1.gz; do
    check "installed: $path" is_installed_file "$path"
done

# Prints the first installed file that names the folders the package was built from.
file_naming_build_tree() {
    while IFS= read -r path; do
        if [ -f "$path" ] && [ ! -L "$path" ] && grep -qF -e "$build_dir" -e "$source_dir" "$path"; then
            echo "$path"
            return
        fi
    done <"$work_dir/files"
}
offender=$(file_naming_build_tree)
check "no installed file names $build_dir or $source_dir${offender:+ (found in $offender)}" [ -z "$offender" ]

has_no_search_path() {
    [ "$(readelf -d "$1" | grep -cE 'RPATH|RUNPATH')" -eq 0 ]
}
check "/usr/bin/fairezr has no library search path" has_no_search_path /usr/bin/fairezr
check "/usr/bin/fairezr-sim has no library search path" has_no_search_path /usr/bin/fairezr-sim

# The faces the window is laid out for come from the package it depends on.
face_installed_by() {
    face_file=$(fc-match -f '%{file}' "$1")
    [ "$(fc-match -f '%{family}' "$1")" = "$1" ] && dpkg -S "$face_file" 2>/dev/null | grep "^$2: " >/dev/null
}
for face in "Liberation Sans" "Liberation Sans Narrow"; do
    check "$face is installed, by fonts-liberation" face_installed_by "$face" fonts-liberation
done

for entry in "$desktop_file" "$simulator_desktop_file"; do
    check "desktop-file-validate $entry" desktop-file-validate "$entry"
    # Named after its program, as the program's window class is (the window test sees it).
    entry_id=$(basename "$entry" .desktop)
    check "$entry starts $entry_id, whose windows it claims (StartupWMClass)" \
        test "$(sed -n 's/^Exec=//p' "$entry") $(sed -n 's/^StartupWMClass=//p' "$entry")" = "$entry_id $entry_id"
done
check "the simulator's entry is named FAIREZR (simulateur)" \
    [ "$(sed -n 's/^Name=//p' "$simulator_desktop_file")" = "FAIREZR (simulateur)" ]
check "appstreamcli validate $metainfo_file" appstreamcli validate --no-net "$metainfo_file"

# The desktop entry's command must start the program this package installed.
exec_line=$(sed -n 's/^Exec=//p' "$desktop_file")
case "$exec_line" in
*[!A-Za-z0-9._-]* | "") command_path="" ;;
*) command_path=$(PATH=/usr/bin:/bin command -v "$exec_line") || command_path="" ;;
esac
check "the desktop entry's command '$exec_line' is /usr/bin/fairezr" [ "$command_path" = /usr/bin/fairezr ]

icon_name=$(sed -n 's/^Icon=//p' "$desktop_file") || true
check "the desktop entry's icon '$icon_name' is in the hicolor theme" \
    is_installed_file "/usr/share/icons/hicolor/32x32/apps/$icon_name.png"

version=$(dpkg-query -W -f='${Version}' "$package")
changelog_version=$(zcat /usr/share/doc/fairezr/changelog.gz | sed -n '1s/^fairezr (\([^)]*\)).*/\1/p') || true
metainfo_version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo_file" | head -n 1) || true
check "the changelog's newest entry is version $version (it says '$changelog_version')" \
    [ "$changelog_version" = "$version" ]
check "the metainfo's newest release is version $version (it says '$metainfo_version')" \
    [ "$metainfo_version" = "$version" ]

# --- running it ---

if [ -n "$command_path" ]; then
    # Its checks count here, from its lines: its own exit status says no more.
    "$tests_dir/close_through_question.sh" "$command_path" "$work_dir" >"$work_dir/window.log" 2>&1 || true
    cat "$work_dir/window.log"
    count_checks_of "$work_dir/window.log"
    "$tests_dir/guide_on_f1.sh" "$command_path" /usr/share/doc/fairezr/guide-du-navigateur.html \
        "$work_dir" >"$work_dir/guide.log" 2>&1 || true
    cat "$work_dir/guide.log"
    count_checks_of "$work_dir/guide.log"
fi

# --- removing it ---

if apt-get remove --purge -y -q "$package" >"$work_dir/apt-remove.log" 2>&1; then
    installed=no
    check_passed "apt-get remove --purge $package"
else
    cat "$work_dir/apt-remove.log"
    check_failed "apt-get remove --purge $package"
fi
package_unknown() {
    ! dpkg-query -W "$package" >/dev/null 2>&1
}
check "dpkg no longer knows $package" package_unknown

# Every file the package brought must be gone. A folder may stay only when it is not empty
# or another package owns it, the way dpkg leaves shared folders.
left_behind() {
    while IFS= read -r path; do
        [ "$path" = "/." ] && continue
        if [ -d "$path" ] && [ ! -L "$path" ]; then
            if [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
                echo "$path"
            fi
        elif [ -e "$path" ] || [ -L "$path" ]; then
            echo "$path"
        fi
    done <"$work_dir/files"
}
left=$(left_behind)
if [ -n "$left" ]; then
    while IFS= read -r path; do echo "  left behind: $path"; done <<<"$left"
fi
check "nothing the package installed is left behind" [ -z "$left" ]

finish
