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
//
// The run's text names the file at work, whatever its length; the bar fits it to its width.
class ProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    static constexpr int RefreshInterval = 40; // milliseconds: 25 refreshes a second

    // The window's Designer form creates the bar; the window then gives it the progress to show.
    explicit ProgressBar(QWidget *parent = nullptr);
    void setModel(RunProgress &model);

    RunProgress &model() const { return *m_model; }
    // The text the bar shows now, on one line and as much of it as fits the bar: a long file
    // name gives way in the middle, and the note of a long wait ("Please wait.. " and its
    // count) always shows whole.
    QString text() const override;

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
