# shellcheck shell=bash
# Qt's qtbase (Core, Gui, Widgets, Test, the windows platform plugin and the windowsvista style)
# cross-built from Debian's source with the host's moc, uic and rcc. Sourced, after sources.sh.

# build_qt WORK PREFIX: builds in WORK and installs, stripped, into PREFIX.
build_qt() {
    local work=$1 prefix=$2
    local host_version
    host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools) ||
        fail "qt6-base-dev-tools is not installed"
    # The target Qt matches the host tools it is built with, to the Debian revision.
    local src_dir
    src_dir=$(fetch_debian_source qt6-base "$host_version" "$work/src")
    local build=$work/build
    rm -rf "$build"
    mkdir -p "$build"
    (
        cd "$build" || exit 1
        # No OpenGL (Wine renders in software), no system libraries from the host: the
        # bundled zlib, libpng, libjpeg, PCRE2, HarfBuzz and double-conversion instead.
        # Debian's source lacks the wintab header, hence no tablet events. The toolchain file
        # keeps pkg-config away from the host's libraries.
        "$src_dir/configure" \
            -prefix "$prefix" \
            -xplatform win32-g++ \
            -qt-host-path /usr \
            -release -shared \
            -nomake examples -nomake tests \
            -no-opengl -no-dbus -no-icu -no-glib -no-fontconfig -no-freetype \
            -no-feature-network -no-feature-sql -no-feature-printsupport \
            -no-feature-xml -no-feature-concurrent -no-feature-tabletevent \
            -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-doubleconversion \
            -- -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$FAIREZR_WINDOWS_DIR/mingw-w64.cmake" \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
        cmake --build . --parallel "$JOBS"
        cmake --install . --strip
    )
    local module
    for module in Core Gui Widgets Test; do
        [ -f "$prefix/bin/Qt6$module.dll" ] || fail "Qt build did not install Qt6$module.dll"
    done
    [ -f "$prefix/plugins/platforms/qwindows.dll" ] || fail "Qt build did not install the windows platform plugin"
    [ -f "$prefix/plugins/styles/qwindowsvistastyle.dll" ] || fail "Qt build did not install the windowsvista style"
}

# build_qt_translations WORK PREFIX: Qt's own translations (the texts of its standard dialogs),
# from Debian's qt6-translations-l10n: they are the same on every platform.
build_qt_translations() {
    local prefix=$2
    local catalogs=(/usr/share/qt6/translations/qtbase_*.qm)
    [ -f "${catalogs[0]}" ] || fail "Qt's translations are missing: install qt6-translations-l10n"
    mkdir -p "$prefix/translations"
    cp "${catalogs[@]}" "$prefix/translations/"
}
