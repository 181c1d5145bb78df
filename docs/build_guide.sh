#!/usr/bin/env bash
# Makes the navigator's guide, reStructuredText, into one HTML file that holds its pictures and
# its style, with Docutils (Debian's python3-docutils). Any warning of Docutils fails the build:
# a link to a section or a target that does not exist, a picture that is missing (the pictures
# are read to be embedded), a malformed table.
# The guide's literal blocks are plain (::): Docutils needs no highlighter (Pygments) for them.
#
# Usage: docs/build_guide.sh GUIDE.rst PICTURES_DIR OUT.html
# The guide names its pictures images/NAME.png: they are read from PICTURES_DIR.
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: $0 GUIDE.rst PICTURES_DIR OUT.html" >&2
    exit 2
fi
docs_dir=$(cd "$(dirname "$0")" && pwd)
source=$(realpath "$1")
pictures=$(realpath "$2")
out=$(realpath -m "$3")
if ! command -v rst2html5 >/dev/null; then
    echo "$0: rst2html5 is missing: install python3-docutils (make package and make test do)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$pictures" "$work/images"
mkdir -p "$(dirname "$out")"
# The pictures are read from the current folder, as the guide names them.
(cd "$work" && rst2html5 --halt=warning --report=warning --language=fr --image-loading=embed \
    --stylesheet-path=minimal.css,plain.css,"$docs_dir/guide.css" --strip-comments \
    --no-generator "$source" "$work/guide.html")
mv "$work/guide.html" "$out"
