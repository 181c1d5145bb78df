#pragma once

// System calls made to fail as a failing disk makes them fail, for the writers' tests (Linux):
// the kernel itself answers them with an error, through a seccomp filter on one thread.

#include <cerrno>
#include <cstddef>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test_support {

#if defined(__x86_64__)
inline constexpr unsigned int kNativeAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr unsigned int kNativeAuditArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr unsigned int kNativeAuditArch = 0;
#endif

// One system call and the error it gives instead of running.
struct FailingSystemCall {
    long number;
    int error;
};

// The rename calls a C library may use for rename(), on this architecture.
inline std::vector<long> renameSystemCalls() {
    return {
#ifdef SYS_rename
        SYS_rename,
#endif
        SYS_renameat,
#ifdef SYS_renameat2
        SYS_renameat2,
#endif
    };
}

// Runs `work` on a thread of its own where each listed call fails with its error without being
// made; the filter goes with the thread, and threads that `work` starts inherit it. Returns the
// reason when the system refuses such a filter, empty once `work` has run.
inline std::string runWithFailingSystemCalls(const std::vector<FailingSystemCall>& calls,
                                             const std::function<void()>& work) {
    if (kNativeAuditArch == 0) {
        return "no seccomp filter is written for this architecture";
    }
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNativeAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const FailingSystemCall& call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned int>(call.number), 0, 1));
        program.push_back(BPF_STMT(
            BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned int>(call.error) & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};

    std::string refused;
    std::thread([&] {
        // Both are the calling thread's own: the rest of the test program is left as it was.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0) {
            refused = "seccomp: " + std::generic_category().message(errno);
            return;
        }
        work();
    }).join();
    return refused;
}

} // namespace test_support
