#pragma once

#include "services/conversion/conversionbatch.h"
#include "services/conversion/runinputs.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class ConverterDeployment;
class Form1;
class QEventLoop;
class StepGuard;

// "Start Converting": converts every listed file, in list order, into a copy in which the
// chosen colour is transparent, by running the ImageMagick converter once per file, up to one
// converter per processor core at a time. The window stays responsive meanwhile; the run flag
// ignores a second click until the closing "Done." box has been closed.
class ConversionRun : public QObject
{
    Q_OBJECT

public:
    // The environment variable that sets how many converters run at once (a whole number of
    // at least 1); without it, one per processor core.
    static constexpr char JobsVariable[] = "VITRELLO_JOBS";

    explicit ConversionRun(Form1 &form);
    ~ConversionRun() override;

    void PushButton8_Click();
    // The window is closing: stop every converter and remove what the run made.
    void abandon();
    bool isRunning() const { return m_running; }

    // How many converters run at once; 0 (the default) means one per processor core, or the
    // number in VITRELLO_JOBS.
    void setParallelJobs(int jobs) { m_jobs = jobs; }
    int parallelJobs() const;
    // The length of one waiting pass in milliseconds (100 unless changed, for tests).
    void setPassInterval(int milliseconds) { m_passInterval = milliseconds; }

    // The private folder that holds the converter's policy during a run; empty otherwise.
    QString policyFolder() const;
    // The temporary outputs of the converters running now.
    QStringList temporaryFiles() const;
    // The results of the last run that ended, in list order.
    QList<ConversionBatch::Converted> convertedFiles() const { return m_converted; }
    QList<ConversionBatch::Failure> failedFiles() const { return m_failed; }

signals:
    // A converter has been started for the list entry at this position.
    void fileStarted(int position, const QString &input);
    // The bar has been updated for a pass of the oldest conversion still running.
    void waitingShown(int passes);

private:
    void run(StepGuard &guard);
    ConversionBatch::Entry prepare(int position);
    void onPass(int passes);
    void onFileFinished();
    void releaseBusy();
    void resetWindow();
    QString doneText() const;

    Form1 &m_form;
    bool m_running = false;
    bool m_abandoned = false;
    bool m_holdsBusy = false;
    int m_jobs = 0;
    int m_passInterval = 100;
    StepGuard *m_guard = nullptr;
    QEventLoop *m_loop = nullptr;
    std::unique_ptr<ConverterDeployment> m_deployment;
    std::unique_ptr<ConversionBatch> m_batch;
    // What the waiting note builds on: the bar's text and whole value when the latest file
    // started, and the number of list entries then.
    QString m_baseText;
    int m_startValue = 0;
    int m_fileCount = 1;
    // The listed files of the run: no result may replace any of them.
    RunInputs m_inputs;
    QList<ConversionBatch::Converted> m_converted;
    QList<ConversionBatch::Failure> m_failed;
    int m_total = 0;
};
