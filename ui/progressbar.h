#pragma once

#include <QProgressBar>
#include <QString>
#include <QTimer>

class RunProgress;

// The run's progress bar: it shows the run's progress, its value rounded (anything above 100
// as 100) and its text instead of a percentage.
//
// A run over thousands of small files changes the progress far more often than anyone can
// read it, and painting the bar for every file would cost the window more time than the
// conversion itself. So the bar follows the progress at most once per refresh interval: a
// change after a quiet spell shows at once, later ones show together at the end of the
// interval, and the progress at rest (after a run) shows at once.
class ProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    static constexpr int RefreshInterval = 40; // milliseconds: 25 refreshes a second

    // The window's Designer form creates the bar; the window then gives it the progress to show.
    explicit ProgressBar(QWidget *parent = nullptr);
    void setModel(RunProgress &model);

    RunProgress &model() const { return *m_model; }
    // The text the bar shows now.
    QString text() const override { return m_text; }

private:
    void progressChanged();
    void refreshIfPending();
    void refresh();

    RunProgress *m_model = nullptr;
    QString m_text;
    // Runs for one refresh interval after each refresh.
    QTimer m_interval;
    bool m_pending = false;
};
