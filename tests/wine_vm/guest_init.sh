#!/bin/busybox sh
# shellcheck shell=dash
# The guest's first process: loads the kernel modules in dependency order (the kernel package
# carries no modules.dep), lays a tmpfs over the host's root, shared read-only over 9p, mounts
# what udevd, Wine and X need in it, and runs the session there as root: the host's programs,
# Wine and the Windows build included, on the guest's kernel. The folder shared as "artifacts"
# is where the session keeps its screenshots. The host learns how the session ended from the
# lines printed here.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

while read -r module; do
    insmod "/lib/modules/$module.ko" || echo "wine-vm: cannot load $module"
done </etc/wine-vm/modules

mkdir -p /host /rw /new
# A large msize and the host's pages cached: Wine reads hundreds of megabytes of DLLs.
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=loose,ro host /host
mount -t tmpfs -o mode=755 tmpfs /rw
mkdir /rw/upper /rw/work
mount -t overlay -o lowerdir=/host,upperdir=/rw/upper,workdir=/rw/work overlay /new
mount -t proc proc /new/proc
mount -t sysfs sysfs /new/sys
mount -t configfs configfs /new/sys/kernel/config
mount -t devtmpfs devtmpfs /new/dev
mkdir -p /new/dev/pts /new/dev/shm
mount -t devpts devpts /new/dev/pts
mount -t tmpfs tmpfs /new/dev/shm
mount -t tmpfs tmpfs /new/run
mount -t tmpfs tmpfs /new/tmp
# shellcheck source=/dev/null # written by run.sh: session, artifacts, driver, windows_build, prefix
. /etc/wine-vm/session
# shellcheck disable=SC2154
mkdir -p "/new$artifacts"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 artifacts "/new$artifacts"

# shellcheck disable=SC2154
chroot /new /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    /bin/bash "$session" "$artifacts" "$driver" "$windows_build" "$prefix"
echo "wine-vm: session exit status $?"
echo "wine-vm: guest done"
reboot -f
