#!/usr/bin/env bash
# make arm64: the 64-bit ARM Linux build, cross-compiled here and tested under emulation.
#
# 1. adds arm64 to dpkg's architectures and installs the cross compilers, qemu-user-static and
#    the arm64 libraries (tools/arm64/packages.txt) where missing;
# 2. configures and builds the project for aarch64 in build-arm64/ (aarch64-linux-gnu.cmake);
# 3. runs the whole ctest suite under qemu-aarch64-static and Xvfb, in a namespace where the
#    kernel starts aarch64 programs through the emulator (with_arm64_binfmt.sh), with Qt's
#    process start mended for qemu 7.2 (no_pidfd_under_qemu.c);
# 4. makes the Debian package build-arm64/fairezr_<version>_arm64.deb;
# 5. installs it into a new arm64 Debian 12 system and starts the installed program there
#    under emulation (install_test.sh).
# Ends with "N passed, N failed" over the tests and the install test's checks.
#
# Environment: BUILD_DIR (default <repo>/build-arm64), JOBS (default: all cores),
# FAIREZR_WERROR (ON: a compiler warning is an error).
set -euo pipefail

arm64_dir=$(cd "$(dirname "$0")" && pwd)
repo_dir=$(cd "$arm64_dir/../.." && pwd)
build_dir=${BUILD_DIR:-$repo_dir/build-arm64}
case "$build_dir" in
/*) ;;
*) build_dir=$PWD/$build_dir ;;
esac
jobs=${JOBS:-$(nproc)}
emulator=/usr/bin/qemu-aarch64-static
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96")

say() { printf '==> %s\n' "$*"; }
fail() {
    printf 'ERROR: %s\n' "$*" >&2
    exit 1
}
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

install_packages() {
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        say "Adding arm64 to dpkg's architectures"
        $sudo dpkg --add-architecture arm64
    fi
    "$repo_dir/tools/install-packages.sh" "$arm64_dir/packages.txt"
}

# The benchmarks are left out: their ratios mean nothing under the emulator.
build_project() {
    say "Configuring the project for aarch64 in $build_dir"
    cmake -S "$repo_dir" -B "$build_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$arm64_dir/aarch64-linux-gnu.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
        -DFAIREZR_BUILD_BENCH=OFF \
        -DFAIREZR_WERROR="${FAIREZR_WERROR:-OFF}" >"$build_dir/configure.log" 2>&1 ||
        {
            tail -n 30 "$build_dir/configure.log" >&2
            fail "the project does not configure for aarch64; the whole log is $build_dir/configure.log"
        }
    say "Building the project for aarch64 ($jobs jobs)"
    cmake --build "$build_dir" --parallel "$jobs" || fail "the project does not build for aarch64 (see above)"
    mkdir -p "$build_dir/emulation"
    aarch64-linux-gnu-gcc -Wall -Wextra -Werror -O2 -shared -fPIC \
        -o "$build_dir/emulation/no_pidfd_under_qemu.so" "$arm64_dir/no_pidfd_under_qemu.c" -ldl
}

# What the test runs passed and failed, for the summary at the end.
tests_passed=0
tests_failed=0

# The tests whose program the kernel must start as aarch64 itself: those whose command is not
# the emulator (scripts that run the program), and a test program that starts another through
# Qt. Printed one a line, for ctest's --exclude-regex where the kernel cannot.
tests_needing_the_kernel() {
    ctest --test-dir "$build_dir" --show-only=json-v1 |
        jq -r --arg emulator "$emulator" '.tests[] | select(.command[0] != $emulator) | .name'
    echo roadbook_zone_journal_file
}

run_tests() {
    say "The project's tests under qemu-aarch64-static and Xvfb"
    local log=$build_dir/arm64-tests.log
    local runner=("$arm64_dir/with_arm64_binfmt.sh" --private-network)
    local exclude=()
    local reason
    if ! reason=$("$arm64_dir/with_arm64_binfmt.sh" true 2>&1); then
        local skipped
        skipped=$(tests_needing_the_kernel)
        echo "Skipped, as the kernel cannot start aarch64 programs here (${reason#*: }):"
        while read -r name; do echo "  $name"; done <<<"$skipped"
        runner=()
        exclude=(--exclude-regex "^($(paste -sd '|' <<<"$skipped"))\$")
    fi
    # qemu's own variable: the emulated programs, and no program of this machine, load the mending.
    export QEMU_SET_ENV=LD_PRELOAD=$build_dir/emulation/no_pidfd_under_qemu.so
    # As make test, without the other desktops' tests: their compositor and style plugins are
    # this machine's, which the arm64 Qt cannot load.
    set +e
    "${runner[@]}" "${xvfb[@]}" \
        ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" -LE desktops "${exclude[@]}" 2>&1 | tee "$log"
    set -e
    unset QEMU_SET_ENV
    # ctest's summary: "93% tests passed, 1 tests failed out of 14".
    local failed total
    failed=$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of [0-9]+$/\1/p' "$log" | tail -n 1)
    total=$(sed -nE 's/^[0-9]+% tests passed, [0-9]+ tests failed out of ([0-9]+)$/\1/p' "$log" | tail -n 1)
    if [ -z "$total" ]; then
        tests_failed=$((tests_failed + 1))
        return
    fi
    tests_passed=$((tests_passed + total - failed))
    tests_failed=$((tests_failed + failed))
}

package_project() {
    say "The Debian package for arm64"
    rm -f "$build_dir"/fairezr_*_arm64.deb
    cmake --build "$build_dir" --target package >"$build_dir/package.log" 2>&1 ||
        {
            tail -n 30 "$build_dir/package.log" >&2
            fail "CPack made no package; the whole log is $build_dir/package.log"
        }
    local deb
    deb=$(ls "$build_dir"/fairezr_*_arm64.deb)
    say "The package: $deb"
}

run_install_test() {
    say "The package in a new arm64 Debian 12 system, under emulation"
    local reason
    if [ "$(id -u)" -ne 0 ]; then
        echo "Skipped: it makes a system with mmdebstrap and enters it, which needs root"
        return
    fi
    if ! reason=$("$arm64_dir/with_arm64_binfmt.sh" true 2>&1); then
        echo "Skipped, as the kernel cannot start aarch64 programs here (${reason#*: }): dpkg runs them"
        return
    fi
    local log=$build_dir/arm64-install-test.log
    set +e
    # Its mounts in a mount namespace of its own, also where aarch64 programs run without one.
    "$arm64_dir/with_arm64_binfmt.sh" unshare --mount --propagation private \
        "$arm64_dir/install_test.sh" "$build_dir" 2>&1 | tee "$log"
    set -e
    local passed failed
    passed=$(sed -nE 's/^([0-9]+) passed, [0-9]+ failed$/\1/p' "$log" | tail -n 1)
    failed=$(sed -nE 's/^[0-9]+ passed, ([0-9]+) failed$/\1/p' "$log" | tail -n 1)
    if [ -z "$passed" ] || [ -z "$failed" ]; then
        tests_failed=$((tests_failed + 1))
        return
    fi
    tests_passed=$((tests_passed + passed))
    tests_failed=$((tests_failed + failed))
}

main() {
    local start=$SECONDS
    say "Debian packages for the arm64 build"
    install_packages
    mkdir -p "$build_dir"
    build_project
    run_tests
    package_project
    run_install_test
    say "arm64 build and tests done in $(((SECONDS - start) / 60))m$(printf '%02d' $(((SECONDS - start) % 60)))s"
    printf '%d passed, %d failed\n' "$tests_passed" "$tests_failed"
    [ "$tests_failed" -eq 0 ]
}

main "$@"
