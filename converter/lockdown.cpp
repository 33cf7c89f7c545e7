#include "converter/lockdown.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>

namespace {

// On s390 clone takes the stack first and the flags second.
#if defined(__s390__) || defined(__s390x__)
constexpr unsigned CloneFlagsArgument = 1;
#else
constexpr unsigned CloneFlagsArgument = 0;
#endif

bool refuse(scmp_filter_ctx filter, int error, int call, unsigned count = 0, scmp_arg_cmp condition = {})
{
    return count == 0 ? seccomp_rule_add(filter, SCMP_ACT_ERRNO(error), call, 0) == 0
                      : seccomp_rule_add(filter, SCMP_ACT_ERRNO(error), call, count, condition) == 0;
}

} // namespace

bool LockDown::apply(std::string &refusal)
{
    // Also keeps a program that could still be started from gaining rights by its file's mode.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        refusal = std::string("no-new-privileges: ") + std::strerror(errno);
        return false;
    }
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) {
        refusal = "the system call filter could not be made";
        return false;
    }
    // Threads that exist already get the filter too.
    bool made = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    for (int call : {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(ptrace)})
        made = made && refuse(filter, EPERM, call);
    made = made
           && refuse(filter, EPERM, SCMP_SYS(clone), 1,
                     scmp_arg_cmp{CloneFlagsArgument, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0})
           && refuse(filter, EPERM, SCMP_SYS(socket), 1, scmp_arg_cmp{0, SCMP_CMP_NE, AF_UNIX, 0})
           && refuse(filter, ENOSYS, SCMP_SYS(clone3));
    const int loaded = made ? seccomp_load(filter) : -EINVAL;
    seccomp_release(filter);
    if (loaded != 0) {
        refusal = made ? std::string("the kernel refuses the system call filter: ") + std::strerror(-loaded)
                       : std::string("the system call filter could not be made");
        return false;
    }
    return true;
}
