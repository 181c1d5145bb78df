#!/usr/bin/env bash
# The navigator's guide's build (docs/build_guide.sh) on small guides: one with a picture and
# a link to its own section makes one HTML file that holds the picture; a link to a section
# that does not exist, a picture that is missing, and a malformed table each fail the build and
# leave no HTML file.
# Usage: guide_build_test.sh BUILD_GUIDE
set -euo pipefail
build_guide=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

mkdir "$work/images"
convert -size 4x3 xc:green "$work/images/vert.png"

# guide NAME BODY: a guide named NAME.rst whose text is BODY after its title.
guide() {
    printf 'Guide\n=====\n\n%s\n' "$2" >"$work/$1.rst"
}
builds() { "$build_guide" "$work/$1.rst" "$work/images" "$work/$1.html" 2>"$work/$1.errors"; }
fails() {
    ! builds "$1" && [ ! -e "$work/$1.html" ] && grep -q "$2" "$work/$1.errors"
}

guide good $'Voir `Section`_.\n\n.. image:: images/vert.png\n\nSection\n-------\n\nTexte.'
check "a guide with a picture and a link to its own section builds" builds good
check "... into one HTML file that holds the picture" grep -q 'src="data:image/png;base64,' "$work/good.html"
check "... in French" grep -q '<html [^>]*lang="fr"' "$work/good.html"
check "... and names no folder of the build" \
    test "$(grep -c -e "$work" "$work/good.html" || true)" -eq 0

guide broken-link $'Voir `Nulle part`_.'
check "a link to a section that does not exist fails the build" fails broken-link 'Unknown target name'

guide missing-picture $'.. image:: images/absent.png'
check "a missing picture fails the build" fails missing-picture 'absent.png'

guide bad-table $'.. list-table::\n\n   * - a\n     - b\n   * - c'
check "a malformed table fails the build" fails bad-table 'list-table'
finish
