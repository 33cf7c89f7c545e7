#pragma once

#include <string>

// The converter gives up, for good, everything converting does not need, before it reads any
// request: whatever a hostile picture makes a decoder do, it works on the two files it was
// handed and nothing else. By then ImageMagick has loaded every coder, library and
// configuration file it converts with (see MagickSession).
//
// Three fences, in this order:
// - Landlock, where the kernel offers it (any version from 1): no file system access at all,
//   no TCP port, no abstract Unix socket and no signal to a process outside the converter.
//   Opening any path fails with EACCES. A kernel without it leaves this fence out.
// - ImageMagick's worker threads (OpenMP) are started, inside that fence: a thread carries the
//   fence of the thread that started it.
// - A system call filter (seccomp) that allows only the calls converting makes, for every
//   thread: reading, writing, seeking, sizing and closing the descriptors it has, receiving and
//   sending on its socket (with the files that come with a request), memory that is never
//   executable, threads, futexes, clocks and timers, signals to itself, and its end.
//   The set was found by tracing the converter over every format and choice of its tests. Opening a
//   path fails with EACCES (as behind Landlock, so the converter behaves the same on a kernel
//   without it); clone3 with ENOSYS, so that the C library falls back to clone, whose flags the
//   filter can see; every other call (socket, connect, execve, fork, ptrace, mapping or making
//   memory executable, ...) with EPERM.
class LockDown
{
public:
    // False when the system call filter is not in force (the kernel refused it, or could not
    // be told no-new-privileges); refusal then says why. A kernel without Landlock is no
    // refusal: landlockVersion() then says 0.
    bool apply(std::string &refusal);

    // The Landlock version in force (1 and up), 0 when the kernel offers none.
    int landlockVersion() const { return m_landlockVersion; }

private:
    int m_landlockVersion = 0;
};
