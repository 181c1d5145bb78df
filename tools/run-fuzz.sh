#!/usr/bin/env bash
# Builds the integer text fuzzer (tests/fuzz) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in the given build folder (default build-fuzz), then fuzzes for
# a bounded time from the committed seed corpus. Exits non-zero on any finding; the input
# that shows it is left in the build folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-build-fuzz}
seconds=60

# FAIREZR_WERROR=ON (as CI sets it) makes a warning an error here too.
cmake -S "$root/tests/fuzz" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="${FAIREZR_WERROR:-OFF}"
cmake --build "$build_dir"

# New inputs go to the build folder's corpus; the committed seeds are only read.
mkdir -p "$build_dir/corpus"
"$build_dir/integer_text_fuzzer" \
    -max_total_time="$seconds" \
    -max_len=256 \
    -artifact_prefix="$build_dir/" \
    "$build_dir/corpus" "$root/tests/fuzz/corpus"
