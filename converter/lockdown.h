#pragma once

#include <string>

// The converter gives up, for good, the right to start programs and to reach the network,
// before it reads any request: whatever a hostile picture makes a decoder do, it cannot run a
// program or send a byte anywhere. It keeps what converting needs: threads (ImageMagick's
// OpenMP workers), opening files (ImageMagick loads coders and its configuration lazily) and
// Unix sockets. Starting a program, a process or a trace fails with EPERM, as does a socket of
// any other kind; clone3 fails with ENOSYS, so the C library falls back to clone, whose flags
// the filter can see.
class LockDown
{
public:
    // False when the kernel refused the filter; refusal then says why. The rights are gone
    // only when it returns true.
    static bool apply(std::string &refusal);
};
