#pragma once

#include <QProgressBar>
#include <QString>

class RunProgress;

// The run's progress bar: it shows the run's progress, its value rounded (anything above 100
// as 100) and its text instead of a percentage.
class ProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    // The window's Designer form creates the bar; the window then gives it the progress to show.
    explicit ProgressBar(QWidget *parent = nullptr);
    void setModel(RunProgress &model);

    RunProgress &model() const { return *m_model; }
    QString text() const override;

private:
    void showValue();

    RunProgress *m_model = nullptr;
};
