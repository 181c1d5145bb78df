# shellcheck shell=bash
# Running the cross-built Windows programs under Wine. Sourced, after common.sh.
#
#   wine_prepare_prefix DIR   a fresh 64-bit Wine prefix in DIR (removed first), with fonts
#   wine_export_environment DIR
#                             the variables the programs run with: that prefix, no Mono or
#                             Gecko, QtTest's output on stderr

# The fonts copied into the prefix, as patterns: they are expanded when the prefix is made,
# after the packages that provide them are installed, never when this file is sourced.
FAIREZR_WINE_FONTS=(
    '/usr/share/wine/fonts/*.ttf'
    '/usr/share/fonts/truetype/liberation/LiberationSans-*.ttf'
    '/usr/share/fonts/truetype/liberation/LiberationSansNarrow-*.ttf'
    '/usr/share/fonts/truetype/liberation/LiberationMono-*.ttf'
    '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
    '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
    '/usr/share/fonts/opentype/urw-base35/NimbusSans-*.otf'
)

# Fonts that Windows programs ask for by name, and the free font drawn instead. Qt asks for
# Segoe UI; without a replacement, text in line edits is drawn blank. The program's design asks
# for MS Sans Serif and Arial Narrow, which Windows has: Nimbus Sans stands in for the first
# (Liberation Sans's widths, and a bold that Wine draws as bold at 11 px, where Liberation
# Sans's reads as regular), Liberation Sans Narrow for the second.
FAIREZR_WINE_FONT_REPLACEMENTS=(
    "Segoe UI=Liberation Sans"
    "Arial=Liberation Sans"
    "Courier New=Liberation Mono"
    "MS Sans Serif=Nimbus Sans"
    "Arial Narrow=Liberation Sans Narrow"
)

wine_export_environment() {
    export WINEPREFIX=$1
    export WINEARCH=win64
    # Neither the .NET runtime (Mono) nor the HTML engine (Gecko): nothing here needs them,
    # and Wine would otherwise ask to install them. Nor winemenubuilder, which would copy each
    # Start-menu shortcut an installer makes into this machine's own desktop menus.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEDEBUG=${WINEDEBUG:--all}
    # Wine hands QT_* variables to Windows programs only as WINEQT_*. Under Wine, QtTest
    # writes to the debugger output unless told to log to stderr.
    export WINEQT_FORCE_STDERR_LOGGING=1
}

wine_prepare_prefix() {
    local prefix=$1
    case "$prefix" in
    /*/*) ;;
    *) fail "the Wine prefix must be an absolute path below a folder, not '$prefix'" ;;
    esac
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    wine_export_environment "$prefix"
    say "Creating the Wine prefix $prefix"
    local start
    start=$(now)
    wineboot --init
    wineserver --wait
    local fonts=$prefix/drive_c/windows/Fonts
    mkdir -p "$fonts"
    local pattern matches files=()
    for pattern in "${FAIREZR_WINE_FONTS[@]}"; do
        matches=$(compgen -G "$pattern") ||
            fail "no font file matches $pattern (is the package that provides it installed?)"
        mapfile -t -O "${#files[@]}" files <<<"$matches"
    done
    cp "${files[@]}" "$fonts/"
    local replacement
    for replacement in "${FAIREZR_WINE_FONT_REPLACEMENTS[@]}"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
            /v "${replacement%%=*}" /t REG_SZ /d "${replacement#*=}" /f >/dev/null
    done
    wineserver --wait
    say "Wine prefix ready in $(elapsed_since "$start")"
}
