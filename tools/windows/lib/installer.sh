# shellcheck shell=bash
# The Windows installer and the portable archive, made from the deployed folder. Sourced, after
# common.sh.
#
#   windows_version SETTINGS      prints the version in settings.nsh, the one CMake holds
#   build_installer PAYLOAD SETTINGS OUT_FILE [VERSION]
#                                 builds with makensis the installer (packaging/windows/fairezr.nsi)
#                                 of the files of the folder PAYLOAD, of VERSION if given
#   build_portable_archive DEPLOY ZIP_FILE
#                                 zips DEPLOY as one folder named after ZIP_FILE, less ".zip"

FAIREZR_INSTALLER_SCRIPT=$FAIREZR_REPO_DIR/packaging/windows/fairezr.nsi

windows_version() {
    local version
    version=$(sed -n 's/^!define \/ifndef FAIREZR_VERSION "\([0-9.]*\)"$/\1/p' "$1")
    [ -n "$version" ] || fail "no FAIREZR_VERSION in $1"
    printf '%s\n' "$version"
}

# nsis_string TEXT: TEXT as a makensis string in double quotes, with its $ and " escaped.
nsis_string() {
    local text=${1//\$/\$\$}
    text=${text//\"/\$\\\"}
    printf '"%s"' "$text"
}

# write_payload_lists PAYLOAD INSTALL_NSH REMOVE_NSH: the File lines that install each file of
# PAYLOAD below $INSTDIR, and the Delete and RMDir lines that remove those files and then
# their folders, deepest first, leaving $INSTDIR itself to the uninstaller.
# shellcheck disable=SC2016 # $INSTDIR is makensis's, not the shell's
write_payload_lists() {
    local payload=$1 install_nsh=$2 remove_nsh=$3
    local folder file relative
    : >"$install_nsh"
    : >"$remove_nsh"
    while IFS= read -r -d '' folder; do
        relative=${folder#"$payload"}
        printf 'SetOutPath "$INSTDIR%s"\n' "${relative//\//\\}" >>"$install_nsh"
        while IFS= read -r -d '' file; do
            printf 'File %s\n' "$(nsis_string "$file")" >>"$install_nsh"
            relative=${file#"$payload"/}
            printf 'Delete "$INSTDIR\\%s"\n' "${relative//\//\\}" >>"$remove_nsh"
        done < <(find "$folder" -mindepth 1 -maxdepth 1 -type f -print0 | sort -z)
    done < <(find "$payload" -type d -print0 | sort -z)
    while IFS= read -r -d '' folder; do
        relative=${folder#"$payload"/}
        printf 'RMDir "$INSTDIR\\%s"\n' "${relative//\//\\}" >>"$remove_nsh"
    done < <(find "$payload" -mindepth 1 -depth -type d -print0)
}

build_installer() {
    local payload=$1 settings=$2 out_file=$3 version=${4:-}
    local lists
    lists=$(mktemp -d)
    write_payload_lists "$payload" "$lists/payload.nsh" "$lists/payload-removal.nsh"
    local defines=(
        -DFAIREZR_SETTINGS="$settings"
        -DFAIREZR_PAYLOAD="$lists/payload.nsh"
        -DFAIREZR_PAYLOAD_REMOVAL="$lists/payload-removal.nsh"
        -DFAIREZR_ICON="$FAIREZR_REPO_DIR/packaging/icons/fairezr.ico"
        -DFAIREZR_OUT_FILE="$out_file"
    )
    [ -z "$version" ] || defines+=(-DFAIREZR_VERSION="$version")
    local status=0
    # -WX: a warning of makensis fails the build, as the compilers' do.
    makensis -V2 -WX -INPUTCHARSET UTF8 "${defines[@]}" "$FAIREZR_INSTALLER_SCRIPT" || status=$?
    rm -rf "$lists"
    [ "$status" -eq 0 ] || fail "makensis could not build the installer $out_file"
}

build_portable_archive() {
    local deploy=$1 zip_file=$2
    local name staging
    name=$(basename "$zip_file" .zip)
    staging=$(mktemp -d)
    cp -r "$deploy" "$staging/$name"
    rm -f "$zip_file"
    (cd "$staging" && cmake -E tar cf "$zip_file" --format=zip -- "$name") ||
        fail "could not make the archive $zip_file"
    rm -rf "$staging"
}
