#include "converter/lockdown.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What each Landlock version adds, as the kernel's interface numbers it; the system's headers
// may be older than the kernel.
constexpr std::uint64_t FileSystemOfVersion1 = (std::uint64_t(1) << 13) - 1; // execute .. make symbolic link
constexpr std::uint64_t Refer = std::uint64_t(1) << 13;                        // version 2
constexpr std::uint64_t Truncate = std::uint64_t(1) << 14;                     // version 3
constexpr std::uint64_t BindAndConnectTcp = 0x3;                               // version 4
constexpr std::uint64_t IoctlOnDevices = std::uint64_t(1) << 15;               // version 5
constexpr std::uint64_t AbstractSocketsAndSignals = 0x3;                       // version 6

// The kernel's ruleset attributes as of version 6; an older kernel takes the same structure as
// long as what it does not know is zero.
struct LandlockRuleset
{
    std::uint64_t handledFileSystem = 0;
    std::uint64_t handledNetwork = 0;
    std::uint64_t scoped = 0;
};

// Everything the kernel's Landlock can forbid, forbidden, and nothing allowed back: the calling
// thread and every thread it starts from now on lose the file system. The version in force,
// or 0 where the kernel offers none (too old, or Landlock not enabled at boot).
int restrictWithLandlock()
{
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < 1)
        return 0;
    LandlockRuleset ruleset;
    ruleset.handledFileSystem = FileSystemOfVersion1;
    if (version >= 2)
        ruleset.handledFileSystem |= Refer;
    if (version >= 3)
        ruleset.handledFileSystem |= Truncate;
    if (version >= 4)
        ruleset.handledNetwork = BindAndConnectTcp;
    if (version >= 5)
        ruleset.handledFileSystem |= IoctlOnDevices;
    if (version >= 6)
        ruleset.scoped = AbstractSocketsAndSignals;
    const long descriptor = ::syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0);
    if (descriptor < 0)
        return 0;
    const long restricted = ::syscall(SYS_landlock_restrict_self, descriptor, 0);
    ::close(int(descriptor));
    return restricted == 0 ? int(version) : 0;
}

// ImageMagick's worker threads, as many as it will use, started and left waiting for work.
void startWorkerThreads()
{
    // The threads meet once, which an empty region would not make them do.
#pragma omp parallel
    {
#pragma omp barrier
    }
}

// On s390 clone takes the stack first and the flags second.
#if defined(__s390__) || defined(__s390x__)
constexpr unsigned CloneFlagsArgument = 1;
#else
constexpr unsigned CloneFlagsArgument = 0;
#endif

class Filter
{
public:
    Filter()
        : m_context(seccomp_init(SCMP_ACT_ERRNO(EPERM)))
    {
        m_made = m_context && seccomp_attr_set(m_context, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    }
    ~Filter() { seccomp_release(m_context); }
    Filter(const Filter &) = delete;
    Filter &operator=(const Filter &) = delete;

    void allow(std::initializer_list<int> calls)
    {
        for (const int call : calls)
            m_made = m_made && seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, 0) == 0;
    }
    void allowIf(int call, scmp_arg_cmp condition)
    {
        m_made = m_made && seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, 1, condition) == 0;
    }
    void refuse(int error, std::initializer_list<int> calls)
    {
        for (const int call : calls)
            m_made = m_made && seccomp_rule_add(m_context, SCMP_ACT_ERRNO(error), call, 0) == 0;
    }
    // 0, or the kernel's error number.
    int load() { return m_made ? -seccomp_load(m_context) : EINVAL; }

private:
    scmp_filter_ctx m_context;
    bool m_made = false;
};

} // namespace

bool LockDown::apply(std::string &refusal)
{
    // Landlock and the filter both need it; it also keeps a program that could still be
    // started from gaining rights by its file's mode.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        refusal = std::string("no-new-privileges: ") + std::strerror(errno);
        return false;
    }
    m_landlockVersion = restrictWithLandlock();
    startWorkerThreads();

    Filter filter;
    // The descriptors it holds: the socket, the request's two files, ImageMagick's in-memory
    // result (memfd_create), standard error.
    filter.allow({SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(readv), SCMP_SYS(writev), SCMP_SYS(pread64),
                  SCMP_SYS(pwrite64), SCMP_SYS(preadv), SCMP_SYS(pwritev), SCMP_SYS(lseek), SCMP_SYS(fstat),
                  SCMP_SYS(ftruncate), SCMP_SYS(fallocate), SCMP_SYS(fsync), SCMP_SYS(fdatasync), SCMP_SYS(fcntl),
                  SCMP_SYS(close), SCMP_SYS(dup), SCMP_SYS(memfd_create)});
    // The C library reads a descriptor's status through these, with an empty path: a path of
    // its own (no AT_EMPTY_PATH) is refused.
    filter.allowIf(SCMP_SYS(newfstatat), SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    filter.allowIf(SCMP_SYS(statx), SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    // The request socket, and waiting on it.
    filter.allow({SCMP_SYS(recvmsg), SCMP_SYS(sendmsg), SCMP_SYS(recvfrom), SCMP_SYS(sendto), SCMP_SYS(poll),
                  SCMP_SYS(ppoll)});
    // Memory, never executable.
    filter.allow({SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise)});
    filter.allowIf(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    filter.allowIf(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    // Threads, and what they wait with.
    filter.allowIf(SCMP_SYS(clone), scmp_arg_cmp{CloneFlagsArgument, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD});
    filter.allow({SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
                  SCMP_SYS(sched_getaffinity), SCMP_SYS(getpid), SCMP_SYS(gettid)});
    // Clocks, timers and the processor time a file has taken.
    filter.allow({SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),
                  SCMP_SYS(gettimeofday), SCMP_SYS(getrusage), SCMP_SYS(times)});
    // Signals: its own handlers, a signal to itself (abort), and a wait that a stop and a
    // continue (a paused converter) interrupted, taken up again.
    filter.allow({SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),
                  SCMP_SYS(restart_syscall)});
    filter.allowIf(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(::getpid())));
    // Reading a limit, never setting one.
    filter.allowIf(SCMP_SYS(prlimit64), SCMP_A2(SCMP_CMP_EQ, 0));
    // The C library's sort asks how much memory the machine has.
    filter.allow({SCMP_SYS(sysinfo), SCMP_SYS(getrandom), SCMP_SYS(exit), SCMP_SYS(exit_group)});
    filter.refuse(EACCES, {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat)});
    filter.refuse(ENOSYS, {SCMP_SYS(clone3)});
    if (const int error = filter.load()) {
        refusal = std::string("the kernel refuses the system call filter: ") + std::strerror(error);
        return false;
    }
    return true;
}
