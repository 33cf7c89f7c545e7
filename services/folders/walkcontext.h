#pragma once

#include <QString>
#include <functional>
#include <utility>

// What a folder walk needs from the program that runs it: a way to let pending window events
// through so the window repaints and answers during a long walk, whether the walk should end
// early because the window has closed meanwhile, and whom to tell of what it found but does
// not hand over as files.
class WalkContext
{
public:
    // Why a file or folder the walk found is not handed over: it cannot be reached (a folder
    // that cannot be read, a path too long for the system), or a rule of the walk leaves it
    // out (a lock file, see FolderTreeAdder).
    enum class Untaken { Unreachable, LeftOut };
    // Told of such a file or folder: its path, why it is not handed over, and the reason in
    // words.
    using Report = std::function<void(const QString &path, Untaken untaken, const QString &reason)>;

    // Handles the window events that are waiting, then returns.
    void yield();
    // Asks the walk to end at its next step; what it found so far is given up.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    // The walk is for a program that accounts for every file (the command line): names that
    // are not UTF-8 text or that hold control characters are walked and handed over like any
    // other (see ByteNames), and every file or folder that is not handed over is told to
    // report. Without it, such names, paths and files are left out unsaid, as the window's
    // list cannot show those names faithfully and leaves lock files out by its own rule.
    void accountForEveryFile(Report report) { m_report = std::move(report); }
    bool accountsForEveryFile() const { return bool(m_report); }
    // Tells of a file or folder the walk does not hand over; nothing happens unless every
    // file is accounted for.
    void tell(const QString &path, Untaken untaken, const QString &reason) const;

private:
    bool m_stopped = false;
    Report m_report;
};
