#!/usr/bin/env bash
# Runs each argument as a command line, one stage after the other, in the current folder; a stage
# that fails does not stop the next ones. Ends with each stage's result and time, then
# "N passed, N failed" over the stages, and exits non-zero when one failed.
#
#   tools/run-stages.sh "make test" "make windows" ...
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND-LINE..." >&2
    exit 2
fi

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# The width of the longest command line, so that the results line up in the summary.
width=0
for stage in "$@"; do
    [ "${#stage}" -le "$width" ] || width=${#stage}
done
passed=0
failed=0
summary=()
start=$SECONDS
for stage in "$@"; do
    printf '\n==> stage: %s\n' "$stage"
    stage_start=$SECONDS
    if bash -c "$stage"; then
        result=passed
        passed=$((passed + 1))
    else
        result="FAILED (exit $?)"
        failed=$((failed + 1))
    fi
    took=$(minutes $((SECONDS - stage_start)))
    printf '==> stage %s: %s in %s\n' "$result" "$stage" "$took"
    summary+=("$(printf '%-9s %-*s %s' "$took" "$width" "$stage" "$result")")
done

printf '\nThe stages (%s in all):\n' "$(minutes $((SECONDS - start)))"
printf '  %s\n' "${summary[@]}"
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
