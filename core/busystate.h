#pragma once

#include <QObject>

// Whether a long command (a run, a folder walk) is under way. Commands may overlap: the
// program is busy from the first one's start until the last one has ended. While busy, the
// list refuses removing and clearing entries, and the window shows the busy pointer.
class BusyState : public QObject
{
    Q_OBJECT

public:
    explicit BusyState(QObject *parent = nullptr);

    void begin();
    void end();
    bool isBusy() const { return m_commands > 0; }

signals:
    // Sent when a command begins or ends, with the state after it.
    void changed(bool busy);

private:
    int m_commands = 0;
};
