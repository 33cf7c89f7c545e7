#pragma once

// What a folder walk needs from the program that runs it: a way to let pending window events
// through so the window repaints and answers during a long walk, and whether the walk should
// end early because the window has closed meanwhile.
class WalkContext
{
public:
    // Handles the window events that are waiting, then returns.
    void yield();
    // Asks the walk to end at its next step; what it found so far is given up.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

private:
    bool m_stopped = false;
};
