#!/usr/bin/env bash
# Prints the folder that holds the guest kernel: vmlinux (uncompressed) and the modules of the
# two fixtures: the HID core, uhid and hid-generic; the USB core, usbhid, and the USB gadget
# stack (udc-core, configfs, libcomposite, usb_f_hid, dummy_hcd); those with which
# tests/wine_vm's guest lays its root over the host's: virtio's PCI transport, 9p, overlayfs;
# and the modules named as arguments, which other guests need (tests/disk_vm). The kernel is
# Debian's current linux-image-amd64, downloaded and unpacked (never installed) once per package
# version into the user's cache, where one folder keeps every module that any guest asked for.
# usage: fetch_kernel.sh [MODULE...]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/fairezr-hid-vm
modules=(hid uhid hid-generic usb-common usbcore usbhid udc-core configfs libcomposite usb_f_hid dummy_hcd
    virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci 9pnet 9pnet_virtio netfs fscache 9p
    overlay "$@")

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }'
}

package=$(kernel_package)
if [ -z "$package" ]; then
    $sudo apt-get update -q >&2
    package=$(kernel_package)
fi
version=$(apt-cache show --no-all-versions "$package" 2>/dev/null | awk '$1 == "Version:" { print $2; exit }')
# Both names become a path below: accept only what Debian's package names and versions use.
if ! [[ $package =~ ^[a-z0-9][a-z0-9.+-]*$ && $version =~ ^[A-Za-z0-9.+~:-]+$ ]]; then
    echo "fetch_kernel.sh: cannot resolve the package behind linux-image-amd64" >&2
    exit 1
fi

entry=$cache/${package}_$version
complete() {
    [ -f "$entry/vmlinux" ] || return 1
    for module in "${modules[@]}"; do
        [ -f "$entry/$module.ko" ] || return 1
    done
}
if complete; then
    echo "$entry"
    exit 0
fi

# The modules that the entry holds already stay in the new one.
if [ -d "$entry" ]; then
    for kept in "$entry"/*.ko; do
        [ -e "$kept" ] && modules+=("$(basename "$kept" .ko)")
    done
fi
mapfile -t modules < <(printf '%s\n' "${modules[@]}" | sort -u)

mkdir -p "$cache"
staging=$(mktemp -d "$cache/.fetch.XXXXXX")
trap 'rm -rf "$staging"' EXIT

echo "Fetching the guest kernel $package $version" >&2
if ! (cd "$staging" && apt-get download -q "$package=$version" >&2); then
    # The package lists may be older than the archive: refresh them once.
    $sudo apt-get update -q >&2
    (cd "$staging" && apt-get download -q "$package=$version" >&2)
fi
deb=("$staging"/*.deb)
patterns=("./boot/vmlinuz-*")
for module in "${modules[@]}"; do
    patterns+=("*/kernel/*/$module.ko")
done
mkdir "$staging/unpacked" "$staging/kernel"
dpkg-deb --fsys-tarfile "${deb[0]}" | tar -x -C "$staging/unpacked" --wildcards "${patterns[@]}"

/usr/bin/python3 "$here/extract_vmlinux.py" "$staging"/unpacked/boot/vmlinuz-* "$staging/kernel/vmlinux"
for module in "${modules[@]}"; do
    found=$(find "$staging/unpacked" -name "$module.ko" -print -quit)
    if [ -z "$found" ]; then
        echo "fetch_kernel.sh: $package has no $module.ko" >&2
        exit 1
    fi
    cp "$found" "$staging/kernel/"
done

# An entry made for fewer modules is replaced. Another run may have filled the same entry
# meanwhile; either copy will do.
if [ -d "$entry" ] && ! complete; then
    rm -rf "$entry"
fi
mv -T "$staging/kernel" "$entry" 2>/dev/null || complete
# Older kernels are no longer used: keep the cache to the one entry.
find "$cache" -mindepth 1 -maxdepth 1 -name 'linux-image-*' ! -path "$entry" -exec rm -rf {} +
echo "$entry"
