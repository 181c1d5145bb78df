# shellcheck shell=bash
# hidapi's Windows backend cross-built from Debian's source with its own CMake, patched so that
# hid_init works under Wine. Sourced, after sources.sh.

# build_hidapi WORK PREFIX: builds in WORK and installs into PREFIX.
build_hidapi() {
    local work=$1 prefix=$2
    local src_dir
    src_dir=$(fetch_debian_source hidapi "" "$work/src")
    [ "$(cat "$src_dir/VERSION")" = 0.13.1 ] || fail "Debian's hidapi is $(cat "$src_dir/VERSION"), the recipe is for 0.13.1"
    patch -d "$src_dir" -p1 --forward --quiet <"$FAIREZR_WINDOWS_DIR/patches/hidapi-optional-interface-property.patch"
    rm -rf "$work/build"
    cmake -S "$src_dir" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$FAIREZR_WINDOWS_DIR/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=ON \
        -DHIDAPI_BUILD_HIDTEST=OFF
    cmake --build "$work/build" --parallel "$JOBS"
    cmake --install "$work/build" --strip
    [ -f "$prefix/lib/cmake/hidapi/hidapi-config.cmake" ] || fail "hidapi did not install its CMake package"
}
