// Preloaded into the aarch64 programs that run under qemu-user on this machine, never into
// the product. qemu 7.2 passes waitid(P_PIDFD) through to the kernel, which supports it, but
// refuses clone(CLONE_PIDFD) with EINVAL: Qt finds pidfds supported by the first and then
// cannot start a process with the second. Saying that waitid(P_PIDFD) is not supported, as a
// kernel older than 5.4 would, makes Qt start processes with fork, which qemu emulates.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

long syscall(long number, ...) {
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (int i = 0; i < 6; ++i) {
        a[i] = va_arg(arguments, long);
    }
    va_end(arguments);
    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = EINVAL;
        return -1;
    }
    static long (*next)(long, ...);
    if (next == NULL) {
        next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    }
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
