# shellcheck shell=bash
# GMP and MPFR cross-built from Debian's sources as static libraries, with the .pc files that
# pkg-config reads through PKG_CONFIG_LIBDIR=PREFIX/lib/pkgconfig. Sourced, after sources.sh.

# build_autotools_library PACKAGE WORK PREFIX AUTORECONF CONFIGURE_ARGS...: Debian's source
# PACKAGE, configured for the mingw host, built in WORK, installed into PREFIX. AUTORECONF is
# "autoreconf" for a source whose Debian patches change configure.ac or Makefile.am, "as-is"
# otherwise (a regenerated configure would also ask for the manual to be rebuilt).
build_autotools_library() {
    local package=$1 work=$2 prefix=$3 autoreconf=$4
    shift 4
    local src_dir
    src_dir=$(fetch_debian_source "$package" "" "$work/src")
    if [ "$autoreconf" = autoreconf ]; then
        (cd "$src_dir" && autoreconf -fi)
    fi
    rm -rf "$work/build"
    mkdir -p "$work/build"
    (
        cd "$work/build" || exit 1
        "$src_dir/configure" \
            --host="$FAIREZR_MINGW_TRIPLET" \
            --prefix="$prefix" \
            --enable-static --disable-shared \
            CC="$FAIREZR_MINGW_TRIPLET-gcc-posix" \
            "$@"
        make -j "$JOBS"
        make install
    )
}

# build_gmp_mpfr WORK PREFIX
build_gmp_mpfr() {
    local work=$1 prefix=$2
    # Debian's GMP drops the manual from its build by patching configure.ac and Makefile.am.
    build_autotools_library gmp "$work/gmp" "$prefix" autoreconf
    build_autotools_library mpfr4 "$work/mpfr" "$prefix" as-is --with-gmp="$prefix"
    local library
    for library in gmp mpfr; do
        [ -f "$prefix/lib/lib$library.a" ] || fail "$library was not installed into $prefix/lib"
        [ -f "$prefix/lib/pkgconfig/$library.pc" ] || fail "$library installed no .pc file"
    done
}
