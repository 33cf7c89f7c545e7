#pragma once

#include "converter/resourcelimits.h"

#include <string>

// ImageMagick set up for converting: started, bound by the program's policy (compiled into the
// converter, applied before anything is decoded) and by the converter's resource limits.
// One per process; ImageMagick is shut down again when it goes.
class MagickSession
{
public:
    MagickSession();
    ~MagickSession();
    MagickSession(const MagickSession &) = delete;
    MagickSession &operator=(const MagickSession &) = delete;

    // False when the policy could not be applied: then nothing may be converted.
    bool ready() const { return m_problem.empty(); }
    const std::string &problem() const { return m_problem; }
    const ResourceLimits &limits() const { return m_limits; }
    // The memory kept from the last picture for the next goes back to the system.
    void giveBackKeptMemory() const;

private:
    ResourceLimits m_limits;
    std::string m_problem;
};
