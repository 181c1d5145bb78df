# shellcheck shell=bash
# Puts beside Windows programs the DLLs and Qt plugins they load, so that the folder runs as it
# is on Windows and under Wine. Sourced, after common.sh.
#
#   deploy_windows_runtime DEST PREFIX QT_MODULE...
#       copies into DEST the Qt modules named (Core Gui Widgets Test ...), the windows platform
#       plugin, the windowsvista style and the mingw runtime (C++, GCC, winpthreads)
#   check_dll_closure DIR
#       fails when a program or DLL in DIR imports a DLL that is neither in DIR nor part of
#       Windows (as Wine provides it)
#   strip_windows_binaries DIR
#       removes the symbols and debugging sections of the programs and DLLs in DIR: what is
#       shipped (the mingw C++ runtime alone carries 20 MB of them)

FAIREZR_WINE_SYSTEM_DLLS=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

mingw_runtime_dll() {
    local dll
    dll=$("$FAIREZR_MINGW_TRIPLET-g++-posix" -print-file-name="$1")
    [ -f "$dll" ] || fail "the mingw runtime $1 is missing"
    printf '%s\n' "$dll"
}

deploy_windows_runtime() {
    local dest=$1 prefix=$2
    shift 2
    mkdir -p "$dest/platforms" "$dest/styles"
    local module
    for module in "$@"; do
        cp "$prefix/bin/Qt6$module.dll" "$dest/"
    done
    cp "$prefix/plugins/platforms/qwindows.dll" "$dest/platforms/"
    cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$dest/styles/"
    local dll
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        cp "$(mingw_runtime_dll "$dll")" "$dest/"
    done
}

check_dll_closure() {
    local dir=$1
    local missing=0 binary imported
    while IFS= read -r -d '' binary; do
        while read -r imported; do
            case "${imported,,}" in
            api-ms-win-* | ext-ms-*) continue ;; # API sets: Windows maps them onto its own DLLs
            esac
            if [ -z "$(find "$dir" "$FAIREZR_WINE_SYSTEM_DLLS" -maxdepth 1 -iname "$imported" -print -quit)" ]; then
                printf 'ERROR: %s needs %s, which is not deployed\n' "${binary#"$dir"/}" "$imported" >&2
                missing=1
            fi
        done < <("$FAIREZR_MINGW_TRIPLET-objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
    done < <(find "$dir" -maxdepth 2 \( -iname '*.exe' -o -iname '*.dll' \) -print0)
    [ "$missing" -eq 0 ] || fail "the Windows programs in $dir lack DLLs"
}

strip_windows_binaries() {
    find "$1" \( -iname '*.exe' -o -iname '*.dll' \) -exec "$FAIREZR_MINGW_TRIPLET-strip" --strip-unneeded {} +
}
