#pragma once

class Dialogs;
class QWidget;

// What a folder walk needs from the window that runs it: where to report a failure, a way to
// let pending window events through so the window repaints and answers during a long walk,
// and whether the walk should end early because that window has closed meanwhile.
class WalkContext
{
public:
    WalkContext(Dialogs &dialogs, QWidget *owner);

    Dialogs &dialogs() const { return m_dialogs; }
    QWidget *owner() const { return m_owner; }

    // Handles the window events that are waiting, then returns.
    void yield();
    // Asks the walk to end at its next step; what it found so far is given up.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

private:
    Dialogs &m_dialogs;
    QWidget *m_owner;
    bool m_stopped = false;
};
