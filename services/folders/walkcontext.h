#pragma once

#include <QString>
#include <functional>
#include <utility>

// What a folder walk needs from the program that runs it: a way to let pending window events
// through so the window repaints and answers during a long walk, whether the walk should end
// early because the window has closed meanwhile, and what it does with the places it cannot
// hand over as files.
class WalkContext
{
public:
    // Told of a place the walk cannot hand over: its path, and why.
    using Unreachable = std::function<void(const QString &path, const QString &reason)>;

    // Handles the window events that are waiting, then returns.
    void yield();
    // Asks the walk to end at its next step; what it found so far is given up.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    // The walk is for a program that accounts for every file (the command line): names that
    // are not UTF-8 text or that hold control characters are walked and handed over like any
    // other (see ByteNames), and every folder that cannot be read and every path too long for
    // the system is told to unreachable. Without it, such names and paths are left out
    // unsaid, as the window's list cannot show them faithfully.
    void accountForEveryFile(Unreachable unreachable) { m_unreachable = std::move(unreachable); }
    bool accountsForEveryFile() const { return bool(m_unreachable); }
    // Tells of a place the walk cannot hand over; nothing happens unless every file is
    // accounted for.
    void tellUnreachable(const QString &path, const QString &reason) const;

private:
    bool m_stopped = false;
    Unreachable m_unreachable;
};
