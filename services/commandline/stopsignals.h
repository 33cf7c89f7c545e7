#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to stop (Ctrl+C, a terminal hanging up, kill) into a Qt
// signal on the event loop, so that a conversion can stop its converters and remove their
// temporary files before the program ends. One at a time; the handlers are put back when it goes.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    // The number of the signal that arrived.
    void received(int signal);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
