# shellcheck shell=bash
# Debian's source packages of the libraries that are cross-built for Windows.
# Sourced by the recipe scripts, after lib/common.sh.

FAIREZR_DEB_SRC_FILE=/etc/apt/sources.list.d/fairezr-deb-src.sources

# The deb-src entries that mirror the Debian archive's deb entries (same URIs, suites and
# components), written to a file of their own, and only when no deb-src entry exists yet.
ensure_deb_src() {
    local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    local existing=()
    local file
    for file in "${files[@]}"; do
        [ -f "$file" ] && existing+=("$file")
    done
    if grep -Eqs '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' "${existing[@]}"; then
        return 0
    fi
    say "Adding deb-src entries for Debian's archive in $FAIREZR_DEB_SRC_FILE"
    local stanzas
    stanzas=$(deb_src_stanzas "${existing[@]}")
    [ -n "$stanzas" ] || fail "no deb entry for Debian's archive found in /etc/apt: cannot add deb-src"
    # shellcheck disable=SC2016 # $1 is expanded by the inner shell
    as_root sh -c 'cat > "$1"' sh "$FAIREZR_DEB_SRC_FILE" <<<"$stanzas"
    apt_update
}

# Prints deb822 deb-src stanzas for the deb entries, one-line or deb822, whose URI is a Debian
# archive (a path ending in /debian or /debian-security).
deb_src_stanzas() {
    local file
    for file in "$@"; do
        case "$file" in
        *.sources)
            awk '
                function flush() {
                    if (types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && uris ~ /\/debian(-security)?\/?([[:space:]]|$)/)
                        printf "Types: deb-src\n%s\n", body
                    types = ""; uris = ""; body = ""
                }
                /^[[:space:]]*#/ { next }
                /^[[:space:]]*$/ { flush(); next }
                /^Types:/ { types = substr($0, 7); next }
                /^URIs:/ { uris = substr($0, 6) }
                { body = body $0 "\n" }
                END { flush() }
            ' "$file"
            ;;
        *)
            awk '
                $1 != "deb" { next }
                {
                    i = 2; options = ""
                    if ($2 ~ /^\[/) {
                        while (i <= NF && $i !~ /\]$/) { options = options " " $i; i++ }
                        options = options " " $i; i++
                    }
                    if ($i !~ /\/debian(-security)?\/?$/) next
                    components = ""
                    for (c = i + 2; c <= NF; c++) components = components " " $c
                    printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n", $i, $(i + 1), components
                    if (options ~ /signed-by=/) {
                        match(options, /signed-by=[^] ]+/)
                        printf "Signed-By: %s\n", substr(options, RSTART + 10, RLENGTH - 10)
                    }
                    printf "\n"
                }
            ' "$file"
            ;;
        esac
    done
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_update() {
    as_root apt-get -q -o DPkg::Lock::Timeout=600 update
}

# Unpacks Debian's source package $1 (at version $2, or the newest when empty) under $3 and
# prints the folder it unpacked to. apt-get source applies Debian's patches.
fetch_debian_source() {
    local package=$1 version=$2 destination=$3
    local request=$package
    [ -z "$version" ] || request="$package=$version"
    if [ -z "$(apt-cache showsrc "$package" 2>/dev/null)" ]; then
        apt_update >&2
    fi
    rm -rf "$destination"
    mkdir -p "$destination"
    (cd "$destination" && apt-get source -q "$request") >&2 ||
        fail "apt-get source $request failed (is the deb-src entry in /etc/apt there, and the version served?)"
    local unpacked
    unpacked=$(find "$destination" -mindepth 1 -maxdepth 1 -type d)
    [ "$(printf '%s\n' "$unpacked" | wc -l)" -eq 1 ] || fail "unexpected layout of the source of $package in $destination"
    printf '%s\n' "$unpacked"
}
