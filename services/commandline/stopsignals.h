#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to stop (Ctrl+C, a terminal hanging up, kill) into a Qt
// signal on the event loop, so that a conversion can stop its converters and remove their
// temporary files before the program ends. One at a time; the handlers are put back when it goes.
// A signal that comes while no event loop runs waits for the next one.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    // Needs the application object. Takes over the signals held back by holdBack().
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // Holds these signals back from the calling thread, and from the threads it starts from now
    // on, until a StopSignals takes them: a program that has work to do before its application
    // object exists calls it first, so that a signal in that time is handled once it can be,
    // instead of ending the program on the spot.
    static void holdBack();

signals:
    // The number of the signal that arrived.
    void received(int signal);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
