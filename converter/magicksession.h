#pragma once

#include "converter/resourcelimits.h"

#include <set>
#include <string>

// ImageMagick set up for converting: started, bound by the program's policy (compiled into the
// converter, applied before anything is decoded) and by the converter's resource limits, with
// everything it converts with loaded: the coder of every format the converter reads and writes,
// with the libraries behind them, and every configuration file ImageMagick reads as it first
// needs it (colour names, coder names, the texts of its messages, the time zone). After that
// it needs no file of the system's, so the converter can lock itself down (see LockDown).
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
    // Whether ImageMagick has a coder of this name (in capitals), loaded or not: the coders the
    // converter does not use are never loaded, and cannot be once it is locked down.
    bool knowsFormat(const std::string &name) const { return m_formats.count(name) != 0; }

private:
    void loadCoders();
    void listFormats();

    ResourceLimits m_limits;
    std::string m_problem;
    std::set<std::string> m_formats;
};
