# shellcheck shell=bash
# GoogleTest and GoogleMock cross-built, as static libraries, from the source that Debian's
# googletest package installs. Sourced, after common.sh.

FAIREZR_GOOGLETEST_SOURCE=/usr/src/googletest

# build_googletest WORK PREFIX
build_googletest() {
    local work=$1 prefix=$2
    [ -f "$FAIREZR_GOOGLETEST_SOURCE/CMakeLists.txt" ] || fail "$FAIREZR_GOOGLETEST_SOURCE is missing: install Debian's googletest"
    rm -rf "$work/build"
    cmake -S "$FAIREZR_GOOGLETEST_SOURCE" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$FAIREZR_WINDOWS_DIR/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_GMOCK=ON \
        -DINSTALL_GTEST=ON
    cmake --build "$work/build" --parallel "$JOBS"
    cmake --install "$work/build"
    [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] || fail "GoogleTest did not install its CMake package"
}
