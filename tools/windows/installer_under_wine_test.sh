#!/usr/bin/env bash
# The Windows installer and the portable archive under Wine, in a fresh Wine prefix whose
# Windows account, "Éloïse Dupré", has a space and accented letters in its name:
#
#   - the archive holds the deployed folder, and fairezr-sim.exe runs where it is unpacked;
#   - the executables and the installer carry their version information;
#   - a silent install from the account's own folder puts exactly the deployed files into
#     C:\Program Files\FAIREZR, the three Start-menu shortcuts (the navigator's guide among
#     them) and the entry in the list of installed programs; fairezr-sim.exe runs from its
#     shortcut, and F1 there opens the installed guide in the browser; the same version again
#     with /S installs it again;
#   - with the program open, neither the uninstaller nor an update changes anything, and both
#     say why;
#   - a higher version replaces the installed one, files it no longer has included, and the
#     list keeps one entry; the older version then refuses to replace it;
#   - the silent uninstall leaves no file, folder, shortcut or registry key of its own;
#   - run as a navigator runs it, with the mouse (driven through the dialogs' own controls):
#     the directory page writes its space texts with a decimal comma, the finish page's box
#     "Lancer FAIREZR" is ticked and starts FAIREZR, a second run of the same version says that
#     it is installed and reinstalls only on "Oui", the uninstaller's pages show their texts
#     whole, and the uninstaller removes the parent folder the installation made once empty,
#     after an update too, and keeps one that holds the user's files;
#   - an install into a folder that cannot be written, or on a drive without room for it, says
#     why and changes nothing; one that fails midway removes what it had copied.
#
# Usage: installer_under_wine_test.sh BUILD_DIR ARTIFACTS_DIR
# BUILD_DIR is the Windows build folder after build.sh made deploy/, the installer and the
# archive there. Prints one line per check, "N passed, N failed" last, and exits non-zero when
# a check failed.
#
# It runs in a mount namespace of its own, where it mounts the small file systems of the
# failing cases (a mode alone keeps no root out of a folder), and a /tmp of its own, so that
# Xvfb's and wineserver's sockets are its own too. The folders it works in that were below the
# machine's /tmp (a clone there, its build folder) are mounted again at their places in the new
# one. Run by another user than root, it runs as the root of a user namespace of its own; root
# needs none, and could not make one in a chroot.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR ARTIFACTS_DIR" >&2
    exit 2
fi
if [ -z "${FAIREZR_OWN_MOUNTS:-}" ]; then
    own_root=()
    [ "$(id -u)" -eq 0 ] || own_root=(--map-root-user)
    mkdir -p "$2"
    FAIREZR_OWN_MOUNTS=1 exec unshare "${own_root[@]}" --mount --propagation private \
        "$(realpath "$0")" "$(realpath "$1")" "$(realpath "$2")"
fi
if [ -z "${FAIREZR_INSIDE_X:-}" ]; then
    exec {machine_tmp}</tmp
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    for folder in "$(realpath "$(dirname "$0")/../..")" "$1" "$2"; do
        case "$folder" in
        /tmp/*)
            mkdir -p "$folder"
            mount --bind "/proc/self/fd/$machine_tmp/${folder#/tmp/}" "$folder"
            ;;
        esac
    done
    exec {machine_tmp}<&-
    FAIREZR_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$@"
fi
build_dir=$1
export FAIREZR_TEST_ARTIFACTS=$2
windows_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib/common.sh
source "$windows_dir/lib/common.sh"
# shellcheck source=SCRIPTDIR/lib/wine.sh
source "$windows_dir/lib/wine.sh"
# shellcheck source=SCRIPTDIR/lib/installer.sh
source "$windows_dir/lib/installer.sh"
# shellcheck source=SCRIPTDIR/../../tests/desktop/x11_session.sh
source "$FAIREZR_REPO_DIR/tests/desktop/x11_session.sh"
# shellcheck source=SCRIPTDIR/lib/window_checks.sh
source "$windows_dir/lib/window_checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings=$build_dir/packaging/windows/settings.nsh
version=$(windows_version "$settings")
publisher=$(sed -n 's/^!define FAIREZR_PUBLISHER "\(.*\)"$/\1/p' "$settings")
copyright=$(sed -n 's/^!define FAIREZR_COPYRIGHT "\(.*\)"$/\1/p' "$settings")
deploy=$build_dir/deploy
installer=$build_dir/fairezr-$version-windows-x64-setup.exe
archive=$build_dir/fairezr-$version-windows-x64.zip

# Wine names the account, and its folder below C:\users, after $USER.
export USER='Éloïse Dupré'
wine_prepare_prefix "$build_dir/wine-installer-prefix"
# A web page opens in the machine's browser, as on Windows: here through Wine's winebrowser, the
# prefix's handler of web pages, which hands it on to xdg-open. A prefix without Wine's HTML
# engine lacks the extension's link to it.
wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null
drive_c=$WINEPREFIX/drive_c
user_folder=$drive_c/users/$USER
windows_user_folder="C:\\users\\$USER"
install_folder="$drive_c/Program Files/FAIREZR"
windows_install_folder='C:\Program Files\FAIREZR'
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
uninstaller="$windows_install_folder\\desinstaller.exe"
# Each shortcut of the Start menu and the program it starts.
shortcuts=("FAIREZR.lnk=fairezr.exe" "FAIREZR (simulateur).lnk=fairezr-sim.exe")
guide="guide-du-navigateur.html"

# The installers are run from the account's own folder, as after a download.
downloads=$user_folder/Téléchargements
windows_downloads="$windows_user_folder\\Téléchargements"
mkdir -p "$downloads"
cp "$installer" "$downloads/"

# A higher version of the installer, whose payload no longer has the styles/ plugin folder.
IFS=. read -r major minor patch <<<"$version"
upgrade_version=$major.$minor.$((patch + 1))
upgrade_payload=$work/upgrade-payload
cp -r "$deploy" "$upgrade_payload"
rm -r "$upgrade_payload/styles"
upgrade_installer_name=fairezr-$upgrade_version-windows-x64-setup.exe
say "Building the installer of version $upgrade_version for the upgrade checks"
build_installer "$upgrade_payload" "$settings" "$downloads/$upgrade_installer_name" "$upgrade_version"

# run_windows STDERR_FILE PROGRAM ARGUMENT...: runs a Windows program to its end and prints its
# exit code; its standard error goes to STDERR_FILE.
run_windows() {
    local errors=$1 status=0
    shift
    wine "$@" 2>"$errors" || status=$?
    printf '%s\n' "$status"
}

# run_windows_command_line STDERR_FILE PROGRAM ARGUMENTS: runs PROGRAM, a Windows path, with
# ARGUMENTS as they stand, and prints its exit code. NSIS takes /D=FOLDER and _?=FOLDER only
# unquoted and last, even with spaces, where wine would quote an argument that has one; cmd
# passes a line on as it is, and reads the two from the environment, where Wine puts them
# unchanged.
run_windows_command_line() {
    local errors=$1 status=0
    printf '@"%%FAIREZR_PROGRAM%%" %%FAIREZR_ARGUMENTS%%\r\n@exit /b %%errorlevel%%\r\n' >"$work/command-line.bat"
    FAIREZR_PROGRAM=$2 FAIREZR_ARGUMENTS=$3 wine cmd /c "Z:${work//\//\\}\\command-line.bat" 2>"$errors" ||
        status=$?
    printf '%s\n' "$status"
}

# browser_was_given PATTERN: the browser's stand-in was given a file:// URL that ends with
# PATTERN (an extended regular expression).
browser_was_given() {
    grep -qE "^file://.*$1\$" "$work/browser.txt" 2>/dev/null
}

# start_windows_command_line STDERR_FILE PROGRAM ARGUMENTS: run_windows_command_line in the
# background, for a program driven through its windows; sets started to the PID of its wine.
start_windows_command_line() {
    printf '@"%%FAIREZR_PROGRAM%%" %%FAIREZR_ARGUMENTS%%\r\n@exit /b %%errorlevel%%\r\n' >"$work/started.bat"
    FAIREZR_PROGRAM=$2 FAIREZR_ARGUMENTS=$3 wine cmd /c "Z:${work//\//\\}\\started.bat" 2>"$1" &
    started=$!
}

# first_line FILE: the first line of a Windows program's output, less its CR.
first_line() {
    head -n 1 "$1" | tr -d '\r'
}

# payload_listing DIR: each file below DIR with its SHA-256, sorted by path.
payload_listing() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

# installed_files_are PAYLOAD [FOLDER]: the installed folder (FOLDER, by default the one of
# Program Files) holds the files of PAYLOAD, unchanged, and the uninstaller, and nothing else.
installed_files_are() {
    local folder=${2:-$install_folder}
    [ -f "$folder/desinstaller.exe" ] &&
        diff <(payload_listing "$1") <(payload_listing "$folder" | grep -v ' \./desinstaller\.exe$')
}

# drive_listing: every file and folder of drive C:, less Windows' own folder and the
# temporary folders: what an installation and its removal must leave as it was.
drive_listing() {
    (cd "$drive_c" && find . \( -path ./windows -o -path './users/*/Temp' \) -prune -o -print | sort)
}

# registry_value KEY NAME: the data of the value NAME of the registry key, from reg.exe.
registry_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# entries_named_fairezr: how many entries of the list of installed programs, in the 64-bit and
# the 32-bit registry views, are named FAIREZR.
entries_named_fairezr() {
    local key count=0
    for key in "$uninstall_key" 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; do
        count=$((count + $(wine reg query "$key" /s 2>/dev/null | tr -d '\r' |
            grep -c '^ *DisplayName *REG_SZ *FAIREZR$' || true)))
    done
    printf '%s\n' "$count"
}

# shortcut_field LINK FIELD: what lnkinfo reads in the shortcut for FIELD ("Local path", ...).
shortcut_field() {
    lnkinfo "$1" | sed -n "s/^\t$2[[:space:]]*: //p"
}

# version_field FILE FIELD: the field of the file's version information, as exiftool reads it.
version_field() {
    exiftool -s3 -"$2" "$1"
}

# The checks of the version information: file, then each field and its expected value.
check_version_information() {
    local file=$1 name
    name=$(basename "$file")
    shift
    local field_value field expected
    for field_value in "$@"; do
        field=${field_value%%=*}
        expected=${field_value#*=}
        check "$name: version information $field is '$expected'" \
            test "$(version_field "$file" "$field")" = "$expected"
    done
}

# registry_mentions: the lines of Wine's registry files that name FAIREZR, once Wine has
# written them out.
registry_mentions() {
    wineserver --wait
    grep -ih fairezr "$WINEPREFIX"/*.reg || true
}

# nothing_installed BEFORE: no folder, shortcut or entry of the program, and drive C: as it was
# in the listing BEFORE.
nothing_installed() {
    [ ! -e "$install_folder" ] && [ -z "$(find "$start_menu" -iname '*fairezr*')" ] &&
        [ "$(entries_named_fairezr)" -eq 0 ] && diff "$1" <(drive_listing)
}

start_window_manager

say "The portable archive"
listing_of_archive=$(unzip -Z1 "$archive" | sort)
expected_listing=$( (
    cd "$deploy"
    find . -mindepth 1 -type d -printf "fairezr-$version-windows-x64/%P/\n"
    find . -type f -printf "fairezr-$version-windows-x64/%P\n"
    echo "fairezr-$version-windows-x64/"
) | sort)
check "$(basename "$archive") holds the deployed folder as fairezr-$version-windows-x64/, nothing more" \
    test "$listing_of_archive" = "$expected_listing"
portable_folder="$windows_user_folder\\Clé USB\\fairezr-$version-windows-x64"
mkdir -p "$user_folder/Clé USB"
unzip -q "$archive" -d "$user_folder/Clé USB"
say "fairezr-sim.exe of the archive, unpacked in $portable_folder"
wine "$portable_folder\\fairezr-sim.exe" 2>"$artifacts/portable-fairezr-sim.exe-stderr.txt" &
check_simulator_window "portable fairezr-sim.exe" $!
# The program writes nothing to the registry, nor does Qt for it (README: "Without installing").
check "the portable fairezr-sim.exe, run and closed, leaves no registry key naming it, nor Qt's" \
    test -z "$(registry_mentions)$(wineserver --wait && grep -il qtproject "$WINEPREFIX"/*.reg)"

say "Version information"
for program in fairezr.exe fairezr-sim.exe; do
    case $program in
    fairezr.exe) description="FAIREZR, mesure de road book avec prise de repères" ;;
    *) description="FAIREZR (simulateur), avec un capteur de roue simulé" ;;
    esac
    check_version_information "$deploy/$program" ProductName=FAIREZR FileDescription="$description" \
        FileVersion="$version" ProductVersion="$version" CompanyName="$publisher" \
        LegalCopyright="$copyright" OriginalFileName="$program" LanguageCode=French
done
check_version_information "$installer" ProductName=FAIREZR \
    FileDescription="Installation de FAIREZR $version" FileVersion="$version" \
    ProductVersion="$version" CompanyName="$publisher" LegalCopyright="$copyright"

say "A silent install"
wineserver --wait
drive_before=$work/drive-before.txt
drive_listing >"$drive_before"
status=$(run_windows "$work/install.txt" "$windows_downloads\\$(basename "$installer")" /S)
check "$(basename "$installer") /S, run from $windows_downloads, ends with exit code 0 (got $status)" \
    test "$status" -eq 0
check "$windows_install_folder holds the deployed files, unchanged, and desinstaller.exe, nothing more" \
    installed_files_are "$deploy"
for shortcut in "${shortcuts[@]}"; do
    link="$start_menu/${shortcut%%=*}"
    target="$windows_install_folder\\${shortcut#*=}"
    check "Start menu: ${shortcut%%=*} starts $target" test "$(shortcut_field "$link" 'Local path')" = "$target"
    check "Start menu: ${shortcut%%=*} shows the icon of $target" \
        test "$(shortcut_field "$link" 'Icon location')" = "$target"
done
key="$uninstall_key\\FAIREZR"
for value in DisplayName=FAIREZR DisplayVersion="$version" Publisher="$publisher" \
    DisplayIcon="$windows_install_folder\\fairezr.exe,0" InstallLocation="$windows_install_folder" \
    UninstallString="\"$uninstaller\"" QuietUninstallString="\"$uninstaller\" /S"; do
    check "installed programs: FAIREZR's ${value%%=*} is '${value#*=}'" \
        test "$(registry_value "$key" "${value%%=*}")" = "${value#*=}"
done
estimated=$(($(registry_value "$key" EstimatedSize)))
actual=$(du -sk --apparent-size "$install_folder" | cut -f1)
check "installed programs: FAIREZR's EstimatedSize, $estimated KiB, is the folder's size, $actual KiB, within 5 %" \
    test $((estimated * 100 / actual)) -ge 95 -a $((estimated * 100 / actual)) -le 105
check "installed programs: one entry named FAIREZR" test "$(entries_named_fairezr)" -eq 1
check "Start menu: Guide FAIREZR.lnk opens $windows_install_folder\\$guide" \
    test "$(shortcut_field "$start_menu/Guide FAIREZR.lnk" 'Local path')" = "$windows_install_folder\\$guide"
status=$(run_windows "$work/again.txt" "$windows_downloads\\$(basename "$installer")" /S)
check "the same version again with /S ends with exit code 0 (got $status)" test "$status" -eq 0
check "... and $windows_install_folder holds the deployed files, unchanged" installed_files_are "$deploy"
check "... and the list of installed programs one entry named FAIREZR" test "$(entries_named_fairezr)" -eq 1

say "The installed simulator, from its shortcut, while the uninstaller and an update try to run"
# Wine hands a web page to the machine's browser through xdg-open: a stand-in writes down what
# it is given.
mkdir "$work/browser"
cat >"$work/browser/xdg-open" <<STAND_IN
#!/bin/sh
printf '%s\n' "\$@" >>"$work/browser.txt"
STAND_IN
chmod +x "$work/browser/xdg-open"
PATH=$work/browser:$PATH wine start /wait \
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\FAIREZR (simulateur).lnk" \
    2>"$artifacts/installed-fairezr-sim.exe-stderr.txt" &
pid=$!
window=$(wait_for_window "$FAIREZR_SIMULATOR_CAPTION" 30) || true
check "FAIREZR (simulateur).lnk: the installed fairezr-sim.exe opens its window with its caption" test -n "$window"
if [ -n "$window" ]; then
    check "installed fairezr-sim.exe: the simulated sensor connects, the USB square turns green" \
        wait_for_green "$window" 30 "$work/green.png"
    screenshot "installed-fairezr-sim.exe-window.png"
    press "$window" F1
    check "installed fairezr-sim.exe: F1 opens the installed guide in the browser" \
        eventually 20 browser_was_given "(drive_c|dosdevices/c:)/Program( |%20)Files/FAIREZR/$guide" ||
        echo "the browser was given: $(cat "$work/browser.txt" 2>/dev/null)"
    running_message="FAIREZR est ouvert ($windows_install_folder\\fairezr-sim.exe) : fermez-le, puis relancez"
    # In place (_?=), the uninstaller's exit code is its own, not that of its copy in %TEMP%.
    status=$(run_windows_command_line "$work/uninstall.txt" "$uninstaller" "/S _?=$windows_install_folder")
    check "desinstaller.exe /S while fairezr-sim.exe runs ends with exit code 2 (got $status)" test "$status" -eq 2
    check "... and says on standard error that FAIREZR is open" \
        test "$(first_line "$work/uninstall.txt")" = "$running_message la désinstallation."
    check "... and every installed file is still there, unchanged" installed_files_are "$deploy"
    status=$(run_windows "$work/update.txt" "$windows_downloads\\$upgrade_installer_name" /S)
    check "$upgrade_installer_name /S while fairezr-sim.exe runs ends with exit code 2 (got $status)" \
        test "$status" -eq 2
    check "... and says on standard error that FAIREZR is open" \
        test "$(first_line "$work/update.txt")" = "$running_message l'installation."
    check "... and version $version stays installed, unchanged" \
        test "$(registry_value "$key" DisplayVersion)" = "$version" -a "$(entries_named_fairezr)" -eq 1
    check "... its files too" installed_files_are "$deploy"
    close_with_oui "installed fairezr-sim.exe" "$pid" "$window"
else
    kill "$pid"
fi

say "An update to version $upgrade_version"
status=$(run_windows "$work/update.txt" "$windows_downloads\\$upgrade_installer_name" /S)
check "$upgrade_installer_name /S ends with exit code 0 (got $status)" test "$status" -eq 0
check "installed programs: one entry named FAIREZR, of version $upgrade_version" \
    test "$(entries_named_fairezr)" -eq 1 -a "$(registry_value "$key" DisplayVersion)" = "$upgrade_version"
check "$windows_install_folder holds the files of version $upgrade_version: styles\\ is gone" \
    installed_files_are "$upgrade_payload"
check "Start menu: both shortcuts are there" \
    test -f "$start_menu/FAIREZR.lnk" -a -f "$start_menu/FAIREZR (simulateur).lnk"
status=$(run_windows "$work/downgrade.txt" "$windows_downloads\\$(basename "$installer")" /S)
check "$(basename "$installer") /S over version $upgrade_version ends with exit code 2 (got $status)" \
    test "$status" -eq 2
check "... and says why on standard error" grep -qF "FAIREZR $upgrade_version est installé, plus récent" \
    "$work/downgrade.txt"
check "... and version $upgrade_version stays installed" \
    test "$(registry_value "$key" DisplayVersion)" = "$upgrade_version"

say "A silent uninstall"
quiet_uninstall=$(registry_value "$key" QuietUninstallString)
# The uninstaller hands over to a copy of itself in %TEMP%, which deletes the original.
status=$(run_windows "$work/uninstall.txt" "$uninstaller" /S)
wineserver --wait
check "the entry's QuietUninstallString, $quiet_uninstall, ends with exit code 0 (got $status)" \
    test "$status" -eq 0
check "$windows_install_folder is gone" test ! -e "$install_folder"
check "Start menu: no shortcut of FAIREZR is left" test -z "$(find "$start_menu" -iname '*fairezr*')"
check "installed programs: no entry named FAIREZR is left" test "$(entries_named_fairezr)" -eq 0
check "no file or folder is left on drive C: that was not there before the install" \
    diff "$drive_before" <(drive_listing)
check "no registry key or value names FAIREZR" test -z "$(registry_mentions)"
# The copy in %TEMP% can only be deleted once it has ended: Windows does it at the next start.
wineboot --restart
wineserver --wait
check "after a restart, %TEMP% holds nothing of the uninstaller" \
    test -z "$(find "$user_folder/Temp" -mindepth 1 -print -quit)"

say "The installer and the uninstaller as a navigator runs them, through their windows"
# A helper that reads the dialogs' controls, which the X side cannot see (window_texts.c).
window_texts=$work/window_texts.exe
x86_64-w64-mingw32-gcc -municode -O2 -Wall -Werror -o "$window_texts" \
    "$windows_dir/installer_test/window_texts.c" -lgdi32 -luser32
installer_title="Installation de FAIREZR $version"
uninstaller_title="Désinstallation de FAIREZR"
# texts_of TITLE: the window's visible controls, CLASS|ID|TEXT|STATE, one a line.
texts_of() {
    wine "$window_texts" list "$1" 2>/dev/null | tr -d '\r'
}
# shows TITLE TEXT: the window TITLE has a control whose text is TEXT.
shows() {
    texts_of "$1" | cut -d'|' -f3 | grep -qxF -- "$2"
}
# shows_folder TITLE FOLDER: the window TITLE has a control whose text is FOLDER, with or
# without a backslash at its end.
shows_folder() {
    texts_of "$1" | cut -d'|' -f3 | sed 's/\\$//' | grep -qxF -- "$2"
}
# says TITLE TEXT: a line of the window's controls holds TEXT.
says() {
    texts_of "$1" | grep -qF -- "$2"
}
# page_with TITLE TEXT: true once the window TITLE shows TEXT, within 30 s.
page_with() {
    eventually 30 shows "$1" "$2"
}
# all_texts_whole TITLE: no text of the window is cut; those that are go to standard error.
all_texts_whole() {
    local cut
    cut=$(texts_of "$1" | grep '|cut' || true)
    [ -z "$cut" ] || echo "cut: $cut" >&2
    [ -z "$cut" ] && [ -n "$(texts_of "$1")" ]
}
# click TITLE TEXT: clicks the button TEXT of the window TITLE, or #ID, the button of that id:
# a message box's buttons are Wine's, in the language of the machine (IDYES 6, IDNO 7).
click() {
    wine "$window_texts" click "$1" "$2" 2>/dev/null || echo "no button $2 in the window $1" >&2
}
# shot_of TITLE NAME: the screen as the window TITLE stands, as NAME.png in the artifacts.
shot_of() {
    local id
    id=$(wait_for_window "$1" 10) && xdotool windowactivate --sync "$id" >/dev/null 2>&1
    sleep 0.5
    screenshot "$2.png"
}
# ended STATUS_VARIABLE PID: waits for the wine of PID and sets the variable to its exit code.
ended() {
    wait_for_exit "$2" 60
    printf -v "$1" '%s' "$exit_code"
}

made_parent="C:\\Outils rallye"
made_parent_folder="$drive_c/Outils rallye"
rally_folder="$made_parent\\FAIREZR"
rally_install_folder="$made_parent_folder/FAIREZR"
wineserver --wait
drive_listing >"$drive_before"
start_windows_command_line "$work/interactive.txt" "$windows_downloads\\$(basename "$installer")" "/D=$rally_folder"
check "the installer opens its welcome page" page_with "$installer_title" "&Suivant >"
shot_of "$installer_title" installer-welcome
check "... every text of the welcome page whole" all_texts_whole "$installer_title"
click "$installer_title" "&Suivant >"
check "the directory page comes, with $rally_folder" page_with "$installer_title" "&Installer"
shot_of "$installer_title" installer-directory
space_texts=$(texts_of "$installer_title" | grep -E '^Static\|102[34]\|' | cut -d'|' -f3)
check "... its space texts with a decimal comma: $(tr '\n' ' ' <<<"$space_texts")" \
    grep -qE '^Espace requis : [0-9]+,[0-9] [KMG]o$' <<<"$space_texts"
check "... the space available too" grep -qE '^Espace disponible : [0-9]+,[0-9] [KMG]o$' <<<"$space_texts"
check "... every text of the directory page whole" all_texts_whole "$installer_title"
click "$installer_title" "&Installer"
check "the finish page comes, with the box Lancer FAIREZR" page_with "$installer_title" "Lancer FAIREZR"
shot_of "$installer_title" installer-finish
check "... ticked" grep -qF '|Lancer FAIREZR|whole,checked' <<<"$(texts_of "$installer_title")"
check "... every text of the finish page whole" all_texts_whole "$installer_title"
click "$installer_title" "&Fermer"
ended status "$started"
check "... Fermer ends the installer with exit code 0 (got $status)" test "$status" -eq 0
window=$(wait_for_window "$FAIREZR_CAPTION" 30) || window=""
check "... and the ticked box starts FAIREZR" test -n "$window"
if [ -n "$window" ]; then
    screenshot "started-by-the-finish-page.png"
    press "$window" alt+F4
    question=$(wait_for_window "Avertissement" 20) && press "$question" Return
    check "... which closes on its question" eventually 20 test -z "$(xdotool search --onlyvisible --name "^$FAIREZR_CAPTION\$" 2>/dev/null)"
fi
check "$rally_folder holds the deployed files" installed_files_are "$deploy" "$rally_install_folder"

start_windows_command_line "$work/interactive.txt" "$windows_downloads\\$(basename "$installer")" ""
notice="FAIREZR $version est déjà installé dans le dossier « $rally_folder »."
check "the same version run again says that it is installed" eventually 30 says "$installer_title" "$notice"
shot_of "$installer_title" installer-already-installed
check "... every text of its question whole" all_texts_whole "$installer_title"
click "$installer_title" "#7"
ended status "$started"
check "... Non ends it with exit code 1 (got $status)" test "$status" -eq 1
check "... and changes nothing" installed_files_are "$deploy" "$rally_install_folder"
start_windows_command_line "$work/interactive.txt" "$windows_downloads\\$(basename "$installer")" ""
eventually 30 says "$installer_title" "$notice" || true
click "$installer_title" "#6"
check "... Oui goes on to the welcome page" page_with "$installer_title" "&Suivant >"
click "$installer_title" "&Suivant >"
page_with "$installer_title" "&Installer" || true
check "... the directory page proposes the installed folder" eventually 10 shows_folder "$installer_title" "$rally_folder"
click "$installer_title" "&Installer"
page_with "$installer_title" "Lancer FAIREZR" || true
click "$installer_title" "Lancer FAIREZR"
check "... the box Lancer FAIREZR unticked" eventually 10 says "$installer_title" '|Lancer FAIREZR|whole,unchecked'
click "$installer_title" "&Fermer"
ended status "$started"
check "... the reinstallation ends with exit code 0 (got $status)" test "$status" -eq 0
check "... $rally_folder holds the deployed files, one entry" installed_files_are "$deploy" "$rally_install_folder"
check "... one entry named FAIREZR" test "$(entries_named_fairezr)" -eq 1

start_windows_command_line "$work/interactive.txt" "$rally_folder\\desinstaller.exe" ""
check "the uninstaller opens its confirm page" page_with "$uninstaller_title" "&Désinstaller"
shot_of "$uninstaller_title" uninstaller-confirm
check "... which names the folder: Dossier : $rally_folder" shows_folder "$uninstaller_title" "$rally_folder"
check "... every text of the confirm page whole" all_texts_whole "$uninstaller_title"
click "$uninstaller_title" "&Désinstaller"
check "the uninstaller's last page comes" page_with "$uninstaller_title" "&Fermer"
shot_of "$uninstaller_title" uninstaller-done
check "... every text of it whole" all_texts_whole "$uninstaller_title"
click "$uninstaller_title" "&Fermer"
ended status "$started"
wineserver --wait
check "the uninstaller removes $rally_folder and $made_parent, which the installation made" \
    test ! -e "$made_parent_folder"
# The FAIREZR that the finish page started made its data folder, which is the user's.
data_folder="$user_folder/AppData/Local/fairezr"
check "... and leaves the data folder of the user's FAIREZR, %LOCALAPPDATA%\\fairezr" test -d "$data_folder"
rm -r "$data_folder"
check "... and otherwise drive C: as it was" nothing_installed "$drive_before"

say "The parent folder the installation made, after an update, and with the user's files"
status=$(run_windows_command_line "$work/parent.txt" "$windows_downloads\\$(basename "$installer")" "/S /D=$rally_folder")
check "/S /D=$rally_folder ends with exit code 0 (got $status)" test "$status" -eq 0
status=$(run_windows "$work/parent.txt" "$windows_downloads\\$upgrade_installer_name" /S)
check "the update to $upgrade_version goes into $rally_folder (exit code $status)" \
    installed_files_are "$upgrade_payload" "$rally_install_folder"
status=$(run_windows "$work/parent.txt" "$rally_folder\\desinstaller.exe" /S)
wineserver --wait
check "its uninstaller removes $made_parent, which the first installation made" test ! -e "$made_parent_folder"
run_windows_command_line "$work/parent.txt" "$windows_downloads\\$(basename "$installer")" "/S /D=$rally_folder" >/dev/null
printf 'Rallye du Var\r\n' >"$made_parent_folder/notes.txt"
run_windows "$work/parent.txt" "$rally_folder\\desinstaller.exe" /S >/dev/null
wineserver --wait
check "an uninstall keeps $made_parent when it holds the user's files, and removes FAIREZR's" \
    test -f "$made_parent_folder/notes.txt" -a ! -e "$rally_install_folder"
rm -r "$made_parent_folder"
check "... and leaves drive C: as it was" nothing_installed "$drive_before"

say "Installing where files cannot be written"
# starts_with TEXT BEGINNING: TEXT begins with BEGINNING and goes on after it.
starts_with() {
    [ "${#1}" -gt "${#2}" ] && [ "${1:0:${#2}}" = "$2" ]
}
# Each case: the folder of drive C: mounted for it, the options of that tmpfs, the folder the
# installer is given, and how its line on standard error begins.
failing_installs=(
    "Dossier protégé|ro,size=64k|C:\\Dossier protégé|Impossible d'installer FAIREZR dans le dossier « C:\\Dossier protégé » : "
    "Dossier protégé|ro,size=64k|C:\\Dossier protégé\\Logiciels\\FAIREZR|Impossible d'installer FAIREZR dans le dossier « C:\\Dossier protégé\\Logiciels\\FAIREZR » : "
    "Disque plein|size=1m|C:\\Disque plein\\FAIREZR|Il n'y a pas assez de place pour FAIREZR dans le dossier « C:\\Disque plein\\FAIREZR » : il faut "
    "Clé pleine|size=64m,nr_inodes=8|C:\\Clé pleine\\FAIREZR|L'installation de FAIREZR dans le dossier « C:\\Clé pleine\\FAIREZR » a échoué pendant la copie des fichiers : "
)
for failing_install in "${failing_installs[@]}"; do
    IFS='|' read -r mounted options _ _ <<<"$failing_install"
    if ! mountpoint -q "$drive_c/$mounted"; then
        mkdir -p "$drive_c/$mounted"
        mount -t tmpfs -o "$options" tmpfs "$drive_c/$mounted"
    fi
done
drive_listing >"$drive_before"
for failing_install in "${failing_installs[@]}"; do
    IFS='|' read -r mounted options folder beginning <<<"$failing_install"
    status=$(run_windows_command_line "$work/failing.txt" "$windows_downloads\\$(basename "$installer")" \
        "/S /D=$folder")
    check "/D=$folder on a tmpfs mounted $options: the installer ends with exit code 2 (got $status)" \
        test "$status" -eq 2
    message=$(first_line "$work/failing.txt")
    check "... and says why: $message" starts_with "$message" "$beginning"
    check "... and leaves drive C: as it was" nothing_installed "$drive_before"
done
check "... and the registry" test -z "$(registry_mentions)"

kill "$window_manager" 2>/dev/null || true
wineserver --kill || true
finish
