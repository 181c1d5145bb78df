#!/usr/bin/env bash
# make windows: the Windows build, cross-compiled with mingw-w64 and run under Wine.
#
# 1. installs the Debian packages (tools/windows/packages.txt, test-packages.txt) and a deb-src
#    entry if missing;
# 2. builds Qt, GMP/MPFR and GoogleTest for Windows once, into a cache outside the tree keyed
#    on the recipe (tools/windows/recipe, toolchain file, packages);
# 3. proves that toolchain with the smoke programs in tools/windows/smoke, under Wine and Xvfb;
# 4. configures and builds the project for Windows in build-windows/, puts the DLLs beside the
#    programs and tests in bin/, and fairezr.exe and fairezr-sim.exe with only what they load
#    in deploy/, a folder that runs as it is on Windows, with the navigator's guide, built on
#    Linux (its pictures come from the Linux program's window) in build-windows/guide/;
# 5. makes of deploy/ the installer fairezr-<version>-windows-x64-setup.exe (makensis, from
#    packaging/windows/fairezr.nsi) and the portable archive fairezr-<version>-windows-x64.zip;
# 6. runs the project's tests under Wine and Xvfb with ctest, then the deployed programs in a
#    window (programs_under_wine_test.sh), then the installer and the archive in a fresh Wine
#    prefix (installer_under_wine_test.sh), and prints "N passed, N failed" over them all.
#
# With --programs-only it stops after step 4, without the prefix and the smoke test: the
# programs and tests for a test of their own (tests/wine_vm/run.sh).
#
# Environment: BUILD_DIR (default <repo>/build-windows), JOBS (default: all cores),
# XDG_CACHE_HOME (the cache goes to ${XDG_CACHE_HOME:-$HOME/.cache}/fairezr-windows),
# FAIREZR_WERROR (ON: a compiler warning is an error, in the project and the smoke programs).
set -euo pipefail

windows_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/common.sh
source "$windows_dir/lib/common.sh"
source "$windows_dir/lib/deploy.sh"
source "$windows_dir/lib/wine.sh"
source "$windows_dir/lib/installer.sh"
source "$windows_dir/recipe/sources.sh"
source "$windows_dir/recipe/qt.sh"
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
        -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
        -DCMAKE_COMPILE_WARNING_AS_ERROR="${FAIREZR_WERROR:-OFF}"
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
        fail "the project does not configure for Windows; the whole log is $log"
    fi
    say "Building the project for Windows"
    cmake --build "$build_dir" --parallel "$JOBS" || fail "the project does not build for Windows (see above)"
    deploy_windows_runtime "$build_dir/bin" "$prefix" Core Gui Widgets Test
    check_dll_closure "$build_dir/bin"

    local deploy=$build_dir/deploy
    rm -rf "$deploy"
    mkdir -p "$deploy"
    cp "$build_dir/bin/fairezr.exe" "$build_dir/bin/fairezr-sim.exe" "$deploy/"
    deploy_windows_runtime "$deploy" "$prefix" Core Gui Widgets
    check_dll_closure "$deploy"
    strip_windows_binaries "$deploy"
    cp "$FAIREZR_REPO_DIR/LICENSE" "$deploy/LICENSE.txt"
    build_guide
    cp "$build_dir/guide/share/doc/fairezr/guide-du-navigateur.html" "$deploy/"
    say "The Windows programs, ready to run: $deploy"
}

# build_guide: builds the navigator's guide in a Linux build of its own, build-windows/guide/.
# Its pictures are taken from the window of the Linux fairezr-sim, built there for them.
build_guide() {
    local guide_build=$build_dir/guide
    say "The navigator's guide, with the Linux program's pictures, in $guide_build"
    run_logged "$build_dir/guide-configure.log" cmake -S "$FAIREZR_REPO_DIR" -B "$guide_build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DFAIREZR_BUILD_TESTS=OFF -DFAIREZR_BUILD_BENCH=OFF \
        -DFAIREZR_WERROR="${FAIREZR_WERROR:-OFF}"
    run_logged "$build_dir/guide-build.log" cmake --build "$guide_build" --parallel "$JOBS" --target fairezr-guide
}

package_project() {
    local settings=$build_dir/packaging/windows/settings.nsh
    local name
    name=fairezr-$(windows_version "$settings")-windows-x64
    say "The installer $name-setup.exe and the portable archive $name.zip"
    build_installer "$build_dir/deploy" "$settings" "$build_dir/$name-setup.exe"
    build_portable_archive "$build_dir/deploy" "$build_dir/$name.zip"
}

# What the test runs passed and failed, added up for the summary at the end.
tests_passed=0
tests_failed=0

# add_counts PASSED FAILED: adds one run's numbers; a run that printed none counts as one failure.
add_counts() {
    if [ -z "$1" ] || [ -z "$2" ]; then
        tests_failed=$((tests_failed + 1))
        return
    fi
    tests_passed=$((tests_passed + $1))
    tests_failed=$((tests_failed + $2))
}

# run_checks LOG SCRIPT ARGUMENT...: runs a script of checks, its output in LOG too, and adds
# the "N passed, N failed" it prints last.
run_checks() {
    local log=$1
    shift
    set +e
    "$@" 2>&1 | tee "$log"
    set -e
    add_counts "$(sed -nE 's/^([0-9]+) passed, [0-9]+ failed$/\1/p' "$log" | tail -n 1)" \
        "$(sed -nE 's/^[0-9]+ passed, ([0-9]+) failed$/\1/p' "$log" | tail -n 1)"
}

run_project_tests() {
    local artifacts=$build_dir/test-artifacts
    rm -rf "$artifacts"
    mkdir -p "$artifacts"

    say "The project's tests under Wine and Xvfb"
    local log=$build_dir/windows-tests.log
    set +e
    # Under Wine on a loaded machine a test program now and then does not end after its last
    # test has passed (seen on 2 cores: all PASSED, then the time-out): one that times out runs
    # once more, and a program that hangs again still fails.
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
        ctest --test-dir "$build_dir" --output-on-failure --parallel "$JOBS" --repeat after-timeout:2 2>&1 |
        tee "$log"
    set -e
    # ctest's summary: "93% tests passed, 1 tests failed out of 14".
    local failed total
    failed=$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of [0-9]+$/\1/p' "$log" | tail -n 1)
    total=$(sed -nE 's/^[0-9]+% tests passed, [0-9]+ tests failed out of ([0-9]+)$/\1/p' "$log" | tail -n 1)
    add_counts "${total:+$((total - failed))}" "$failed"

    say "Two zones exported through the system's save dialog under Wine"
    run_checks "$build_dir/windows-save-dialog-test.log" \
        "$FAIREZR_WINDOWS_DIR/save_dialog_under_wine_test.sh" "$build_dir/deploy" "$artifacts"

    say "The zone journal's kill test under Wine"
    run_checks "$build_dir/windows-zone-journal-test.log" \
        "$FAIREZR_WINDOWS_DIR/zone_journal_kill_under_wine_test.sh" "$build_dir/deploy" "$artifacts"

    say "The deployed programs in a window under Wine: fairezr-sim.exe and fairezr.exe"
    run_checks "$build_dir/windows-programs-test.log" \
        "$FAIREZR_WINDOWS_DIR/programs_under_wine_test.sh" "$build_dir/deploy" "$artifacts"
    wineserver --kill || true

    say "The installer and the portable archive in a fresh Wine prefix"
    run_checks "$build_dir/windows-installer-test.log" \
        "$FAIREZR_WINDOWS_DIR/installer_under_wine_test.sh" "$build_dir" "$artifacts"
    say "Screenshots: $artifacts"
}

main() {
    local programs_only=false
    case "${1-}" in
    "") ;;
    --programs-only) programs_only=true ;;
    *) fail "usage: $0 [--programs-only]" ;;
    esac
    local start
    start=$(now)
    say "Debian packages for the Windows build"
    "$FAIREZR_REPO_DIR/tools/install-packages.sh" "$FAIREZR_WINDOWS_DIR/packages.txt" \
        "$FAIREZR_WINDOWS_DIR/test-packages.txt" "$FAIREZR_WINDOWS_DIR/installer-packages.txt" \
        "$FAIREZR_REPO_DIR/packaging/debian-packages/program.txt" \
        "$FAIREZR_REPO_DIR/packaging/debian-packages/guide.txt"
    ensure_deb_src

    local cache
    cache=$(cache_root)/$(recipe_key)
    mkdir -p "$cache" "$build_dir"
    # One build of the cache at a time; a second run waits for the first.
    exec 9>"$cache.lock"
    flock 9
    ensure_toolchain_cache "$cache"
    flock --unlock 9
    if $programs_only; then
        build_project "$cache/prefix"
        return
    fi

    wine_prepare_prefix "$build_dir/wine-prefix"
    run_smoke_test "$cache/prefix"
    build_project "$cache/prefix"
    package_project
    run_project_tests
    say "Windows build and tests done in $(elapsed_since "$start")"
    printf '%d passed, %d failed\n' "$tests_passed" "$tests_failed"
    [ "$tests_failed" -eq 0 ]
}

main "$@"
