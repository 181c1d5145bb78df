# shellcheck shell=bash
# The cache of cross-built libraries: CACHE/prefix holds Qt, GMP, MPFR and GoogleTest,
# each built once. Sourced, after common.sh, sources.sh and the recipes.
#
#   ensure_toolchain_cache CACHE   builds what CACHE lacks; a step interrupted midway is redone

FAIREZR_TOOLCHAIN_STEPS=(qt qt_translations gmp_mpfr googletest)

# run_logged LOG COMMAND...: runs COMMAND with its output in LOG, which it shows the end of when
# COMMAND fails. COMMAND runs in a subshell that stops at its first failing command.
run_logged() {
    local log=$1
    shift
    local status
    set +e
    (
        set -e
        "$@"
    ) >"$log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log" >&2
        fail "$* failed (exit $status); the whole log is $log"
    fi
}

ensure_toolchain_cache() {
    local cache=$1
    local prefix=$cache/prefix
    mkdir -p "$cache/stamps" "$cache/logs" "$prefix"
    if [ -f "$cache/stamps/complete" ]; then
        say "Using the cross-built libraries in $cache"
        return 0
    fi
    say "Building the cross-built libraries into $cache ($JOBS jobs)"
    local step start
    for step in "${FAIREZR_TOOLCHAIN_STEPS[@]}"; do
        [ ! -f "$cache/stamps/$step" ] || continue
        say "Building $step (log: $cache/logs/$step.log)"
        start=$(now)
        rm -rf "$cache/work/$step"
        run_logged "$cache/logs/$step.log" "build_$step" "$cache/work/$step" "$prefix"
        rm -rf "$cache/work/$step"
        printf '%s %s\n' "$step" "$(elapsed_since "$start")" >>"$cache/build-times.txt"
        touch "$cache/stamps/$step"
        say "Built $step in $(elapsed_since "$start")"
    done
    rmdir "$cache/work" 2>/dev/null || true
    touch "$cache/stamps/complete"
    say "Cross-built libraries ready: $(du -sh "$prefix" | cut -f1) in $prefix"
}
