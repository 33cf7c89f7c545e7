#pragma once

#include <QtGlobal>

// While it lives, file permissions hold for the calling thread as they do for an ordinary
// user, so a test can meet an unreadable file or a folder it may not write in. Root reads
// and writes past permissions; run as root, the thread gives up that override (not the rest
// of root's rights) and gets it back at the end. Programs started meanwhile keep root's
// rights. The threads that the program under test starts for itself are not covered.
class UserPermissions
{
public:
    UserPermissions();
    ~UserPermissions();
    UserPermissions(const UserPermissions &) = delete;
    UserPermissions &operator=(const UserPermissions &) = delete;

    // False when root could not give up its override: the test cannot show the fault.
    bool apply() const { return m_apply; }

    // For a program a test starts: called in the new process before it runs the program
    // (QProcess::setChildProcessModifier), so that the program, and every process it starts in
    // turn, is held to file permissions as an ordinary user is. Run as root, the override is
    // taken out of the rights a program may ever have. False when that could not be done.
    static bool holdProgramToPermissions();

private:
    bool m_apply = false;
    bool m_dropped = false;
    quint32 m_effective = 0;
};
