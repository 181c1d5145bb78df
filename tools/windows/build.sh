#!/usr/bin/env bash
# make windows: the Windows build, cross-compiled with mingw-w64 and run under Wine.
#
# 1. installs the Debian packages (tools/windows/packages.txt) and a deb-src entry if missing;
# 2. builds Qt, hidapi, GMP/MPFR and GoogleTest for Windows once, into a cache outside the
#    tree keyed on the recipe (tools/windows/recipe, patches, toolchain file, packages);
# 3. proves that toolchain with the smoke programs in tools/windows/smoke, under Wine and Xvfb;
# 4. configures and builds the project for Windows in build-windows/.
#
# Environment: BUILD_DIR (default <repo>/build-windows), JOBS (default: all cores),
# XDG_CACHE_HOME (the cache goes to ${XDG_CACHE_HOME:-$HOME/.cache}/fairezr-windows).
set -euo pipefail

windows_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/common.sh
source "$windows_dir/lib/common.sh"
source "$windows_dir/lib/deploy.sh"
source "$windows_dir/lib/wine.sh"
source "$windows_dir/recipe/sources.sh"
source "$windows_dir/recipe/qt.sh"
source "$windows_dir/recipe/hidapi.sh"
source "$windows_dir/recipe/gmp-mpfr.sh"
source "$windows_dir/recipe/googletest.sh"
source "$windows_dir/recipe/cache.sh"

build_dir=${BUILD_DIR:-$FAIREZR_REPO_DIR/build-windows}
case "$build_dir" in
/*) ;;
*) build_dir=$PWD/$build_dir ;;
esac

# cmake_for_windows SOURCE BUILD PREFIX: configures SOURCE for Windows with the cross toolchain;
# ctest runs its tests through Wine. A build folder made with another library cache starts
# afresh, or it would keep finding the packages of the old one.
cmake_for_windows() {
    local marker=$2/fairezr-windows-prefix
    local fresh=()
    if [ -f "$2/CMakeCache.txt" ] && [ "$(cat "$marker" 2>/dev/null)" != "$3" ]; then
        fresh=(--fresh)
    fi
    cmake "${fresh[@]}" -S "$1" -B "$2" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$FAIREZR_WINDOWS_DIR/mingw-w64.cmake" \
        -DCMAKE_PREFIX_PATH="$3" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CROSSCOMPILING_EMULATOR=wine
    printf '%s\n' "$3" >"$marker"
}

run_smoke_test() {
    local prefix=$1
    local smoke_build=$build_dir/toolchain-smoke
    say "Smoke test of the toolchain: tools/windows/smoke under Wine and Xvfb"
    run_logged "$build_dir/toolchain-smoke.log" cmake_for_windows "$FAIREZR_WINDOWS_DIR/smoke" "$smoke_build" "$prefix"
    run_logged "$build_dir/toolchain-smoke.log" cmake --build "$smoke_build" --parallel "$JOBS"
    deploy_windows_runtime "$smoke_build/bin" "$prefix" Core Gui Widgets Test
    check_dll_closure "$smoke_build/bin"
    wine_prepare_prefix "$build_dir/wine-prefix"
    local status=0
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
        ctest --test-dir "$smoke_build" --output-on-failure || status=$?
    wineserver --kill || true
    [ "$status" -eq 0 ] || fail "the toolchain smoke test failed under Wine (see above)"
}

build_project() {
    local prefix=$1
    say "Configuring the project for Windows in $build_dir"
    local log=$build_dir/project-configure.log
    if ! cmake_for_windows "$FAIREZR_REPO_DIR" "$build_dir" "$prefix" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        fail "the toolchain is ready and its smoke test passed, but the project does not configure for Windows yet; the whole log is $log"
    fi
    say "Building the project for Windows"
    cmake --build "$build_dir" --parallel "$JOBS" ||
        fail "the toolchain is ready and its smoke test passed, but the project does not build for Windows yet (see above)"
    deploy_windows_runtime "$build_dir/bin" "$prefix" Core Gui Widgets Test
    check_dll_closure "$build_dir/bin"
    say "The Windows programs are in $build_dir/bin"
}

main() {
    local start
    start=$(now)
    say "Debian packages for the Windows build"
    "$FAIREZR_REPO_DIR/tools/install-packages.sh" "$FAIREZR_WINDOWS_DIR/packages.txt"
    ensure_deb_src

    local cache
    cache=$(cache_root)/$(recipe_key)
    mkdir -p "$cache" "$build_dir"
    # One build of the cache at a time; a second run waits for the first.
    exec 9>"$cache.lock"
    flock 9
    ensure_toolchain_cache "$cache"
    flock --unlock 9

    run_smoke_test "$cache/prefix"
    build_project "$cache/prefix"
    say "Windows build done in $(elapsed_since "$start")"
}

main "$@"
