#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <vector>

class ConverterProcess;

// Converters started before a run needs them. Starting a converter (loading the picture library
// and locking it down) takes about as long as converting a few dozen small pictures, so the
// window starts them while the user is still choosing, and the run's first files need not wait.
// A converter held here has been handed no file yet.
class ConverterPool : public QObject
{
    Q_OBJECT

public:
    explicit ConverterPool(QObject *parent = nullptr);
    ~ConverterPool() override;

    // Starts converters of this program, in this environment, until count of them wait.
    // Waiting converters of another program or environment are ended first.
    void fill(const QString &program, const QProcessEnvironment &environment, int count);
    // Keeps a converter started elsewhere (it has been handed no file yet) as a waiting one when
    // it is of the program and environment of the converters waiting here, or when none wait;
    // ends it otherwise.
    void adopt(ConverterProcess *converter);
    // A waiting converter of this program and environment, handed over to the caller (it has no
    // parent any more); nullptr when none waits.
    ConverterProcess *take(const QString &program, const QProcessEnvironment &environment);
    // Ends every waiting converter.
    void clear();
    int waiting() const { return int(m_waiting.size()); }

private:
    void dropStopped();

    QString m_program;
    QProcessEnvironment m_environment;
    std::vector<ConverterProcess *> m_waiting; // children of the pool
};
