# shellcheck shell=bash
# What the guests' initramfs builders share (this folder's build_initramfs.sh, and the disk
# test's in tests/disk_vm): manifest lines for make_initramfs.py, one entry a line, parent
# folders before what they hold. Sourced; each function prints lines on standard output.

initramfs_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# initramfs_base INIT: the folders every guest has, /dev/console, static busybox and INIT as
# /init.
initramfs_base() {
    local busybox=/bin/busybox
    if ldd "$busybox" >/dev/null 2>&1; then
        echo "initramfs.sh: $busybox is not static (install busybox-static)" >&2
        return 1
    fi
    local folder
    for folder in /bin /dev /proc /run /sys /tmp /etc /lib /lib/modules /usr /usr/bin /test; do
        echo "dir $folder 755"
    done
    echo "nod /dev/console 600 c 5 1"
    echo "file /bin/busybox $busybox 755"
    echo "file /init $1 755"
}

# initramfs_modules KERNEL_DIR LIST_FILE MODULE...: the named kernel modules of KERNEL_DIR in
# /lib/modules, and LIST_FILE, which names them in the order given (the guest loads them in
# that order: the kernel package carries no modules.dep), as /etc/modules.
initramfs_modules() {
    local kernel=$1 list=$2
    shift 2
    printf '%s\n' "$@" >"$list"
    echo "file /etc/modules $list 644"
    local module
    for module in "$@"; do
        echo "file /lib/modules/$module.ko $kernel/$module.ko 644"
    done
}

# initramfs_programs FOLDER PROGRAM...: the programs in FOLDER of the guest, under their own
# names, with every shared library they load (and the program interpreter) at its own path.
initramfs_programs() {
    local folder=$1
    shift
    local program libraries library parent
    for program in "$@"; do
        echo "file $folder/$(basename "$program") $program 755"
    done
    libraries=$(for program in "$@"; do ldd "$program"; done |
        awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\//) print $i }' | sort -u)
    for library in $libraries; do
        parent=$(dirname "$library")
        while [ "$parent" != / ]; do
            echo "dir $parent 755"
            parent=$(dirname "$parent")
        done
    done | sort -u
    for library in $libraries; do
        echo "file $library $(realpath "$library") 755"
    done
}

# initramfs_write OUTPUT: writes the archive from the manifest lines on standard input; a path
# named twice keeps its first entry.
initramfs_write() {
    awk '!seen[$1 " " $2]++' | /usr/bin/python3 "$initramfs_here/make_initramfs.py" "$1"
}
