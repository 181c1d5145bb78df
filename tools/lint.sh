#!/usr/bin/env bash
# make lint: the C++ sources against .clang-format (clang-format --dry-run --Werror) and every
# shell script under shellcheck -x, over the repository's files, committed or not (those that
# .gitignore leaves out are skipped). Lists what fails and exits non-zero when anything does.
set -euo pipefail

cd "$(dirname "$0")/.."

files=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] && files+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard)

sources=()
scripts=()
for file in "${files[@]}"; do
    case "$file" in
    *.cpp | *.h) sources+=("$file") ;;
    *.sh) scripts+=("$file") ;;
    *)
        # A script without the extension: run as a program (.ci/run, the package's postinst).
        if head -n 1 "$file" | grep -qE '^#!(/usr/bin/env |/bin/|/usr/bin/)(ba)?sh\b'; then
            scripts+=("$file")
        fi
        ;;
    esac
done

status=0

# clang-format names each file that differs, once per difference, as "FILE:LINE:COLUMN: error".
if ! report=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
    mapfile -t differing < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
    if [ "${#differing[@]}" -eq 0 ]; then
        printf '%s\n' "$report" >&2
        echo "lint: clang-format failed" >&2
    else
        echo "lint: these files differ from .clang-format (clang-format -i FILE... formats them):" >&2
        printf '  %s\n' "${differing[@]}" >&2
    fi
    status=1
fi
echo "lint: clang-format checked ${#sources[@]} C++ files"

# The scripts find the files they source from their own folder (.shellcheckrc).
if ! shellcheck -x "${scripts[@]}"; then
    echo "lint: shellcheck found the faults above" >&2
    status=1
fi
echo "lint: shellcheck checked ${#scripts[@]} scripts"

if [ "$status" -eq 0 ]; then
    echo "lint: passed"
fi
exit "$status"
