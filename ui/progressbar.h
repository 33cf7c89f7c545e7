#pragma once

#include <QProgressBar>
#include <QString>

// The run's progress bar: it keeps its value as a real number (three files give 33.33...),
// shows it rounded (anything above 100 as 100) and shows a text of its own instead of a
// percentage.
class ProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit ProgressBar(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const override;

    void setRealValue(double value);
    double realValue() const { return m_value; }
    // The value read back as a whole number (an exact half goes to the even neighbour).
    int wholeValue() const;

private:
    QString m_text;
    double m_value = 0.0;
};
