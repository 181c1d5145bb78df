#!/usr/bin/env bash
# The programs' command line, with no display: the help and the version print and end with 0,
# a refused argument prints why and the usage on standard error and ends with 2; started with no
# display to open, the program says in one line on standard error what is missing and ends with 1.
#
# Usage: command_line_test.sh FAIREZR FAIREZR_SIM VERSION
set -uo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 FAIREZR FAIREZR_SIM VERSION" >&2
    exit 2
fi
declare -A programs=([fairezr]=$1 [fairezr-sim]=$2)
version=${3//./\\.}

# program | environment (env's arguments) | arguments | exit status | stream | its lines, as an
# extended regular expression each (empty: any line), joined by "\n": standard error has as many
# lines as there are; the other stream stays empty
cases=(
    "fairezr|-u DISPLAY -u WAYLAND_DISPLAY|--help|0|out|^Utilisation : fairezr \[-h \| --help\] \[-v \| --version\]$"
    "fairezr|-u DISPLAY -u WAYLAND_DISPLAY|-h|0|out|^Utilisation : fairezr "
    "fairezr|-u DISPLAY -u WAYLAND_DISPLAY|--version|0|out|^fairezr, version $version$"
    "fairezr|-u DISPLAY -u WAYLAND_DISPLAY|-v|0|out|^fairezr, version $version$"
    "fairezr|-u DISPLAY -u WAYLAND_DISPLAY|--verbose|2|err|^fairezr : option inconnue « --verbose »$\n^Utilisation : fairezr \n^« fairezr --help » en dit plus\.$"
    "fairezr|-u DISPLAY -u WAYLAND_DISPLAY|zone.txt|2|err|^fairezr : argument en trop « zone\.txt »$\n^Utilisation : fairezr \n"
    "fairezr|-u DISPLAY -u WAYLAND_DISPLAY|--script -|2|err|^fairezr : option inconnue « --script »$\n\n"
    "fairezr-sim|-u DISPLAY -u WAYLAND_DISPLAY|--help|0|out|^Utilisation : fairezr-sim \[--script FICHIER\] \[-h \| --help\] \[-v \| --version\]$\n^FAIREZR avec un capteur de roue simulé"
    "fairezr-sim|-u DISPLAY -u WAYLAND_DISPLAY|--version|0|out|^fairezr-sim, version $version$"
    "fairezr-sim|-u DISPLAY -u WAYLAND_DISPLAY|--verbose|2|err|^fairezr-sim : option inconnue « --verbose »$\n^Utilisation : fairezr-sim \n"
    "fairezr-sim|-u DISPLAY -u WAYLAND_DISPLAY|--script|2|err|^fairezr-sim : il manque FICHIER après « --script »$\n\n"
    "fairezr|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM||1|err|^fairezr : aucun affichage : ni DISPLAY ni WAYLAND_DISPLAY n'est défini"
    "fairezr-sim|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM||1|err|^fairezr-sim : aucun affichage : "
    "fairezr|-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4711||1|err|^fairezr : l'affichage ne répond pas : DISPLAY=:4711$"
    "fairezr|-u DISPLAY WAYLAND_DISPLAY=fairezr-none QT_QPA_PLATFORM=wayland||1|err|^fairezr : l'affichage ne répond pas : WAYLAND_DISPLAY=fairezr-none \(QT_QPA_PLATFORM=wayland\)$"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r program environment arguments expected_status stream lines <<<"$case"
    description="$program $arguments (env $environment)"
    # shellcheck disable=SC2086 # the environment and the arguments are words
    timeout 20 env $environment "${programs[$program]}" $arguments </dev/null >"$work/out" 2>"$work/err"
    status=$?
    problems=()
    [ "$status" -eq "$expected_status" ] || problems+=("exit status $status, not $expected_status")
    other=$([ "$stream" = out ] && echo err || echo out)
    [ -s "$work/$other" ] && problems+=("standard $other not empty")
    mapfile -t patterns < <(printf '%b\n' "$lines")
    [ "$(wc -l <"$work/$stream")" -eq "${#patterns[@]}" ] || [ "$stream" = out ] ||
        problems+=("$(wc -l <"$work/$stream") lines on standard $stream, not ${#patterns[@]}")
    for i in "${!patterns[@]}"; do
        [ -n "${patterns[i]}" ] || continue
        sed -n "$((i + 1))p" "$work/$stream" | grep -qE -- "${patterns[i]}" ||
            problems+=("line $((i + 1)) of standard $stream does not match /${patterns[i]}/")
    done
    if [ "${#problems[@]}" -eq 0 ]; then
        passed=$((passed + 1))
        echo "ok: $description"
    else
        failed=$((failed + 1))
        echo "FAILED: $description: ${problems[*]}"
        sed 's/^/  out: /' "$work/out"
        sed 's/^/  err: /' "$work/err"
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
