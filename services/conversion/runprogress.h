#pragma once

#include <QObject>
#include <QString>

// What the progress bar shows during a run: a value kept as a real number (three files give
// 33.33...) and a text of its own instead of a percentage. The run and the waiting note set
// it; the bar in the window shows it.
class RunProgress : public QObject
{
    Q_OBJECT

public:
    // The text while no run is going on.
    static QString idleText();
    // The nearest whole number; an exact half goes to the even neighbour (the default rounding
    // mode of the floating-point unit), as everything the bar shows is rounded.
    static int roundHalfEven(double value);

    explicit RunProgress(QObject *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    // The value read back as a whole number.
    int wholeValue() const { return roundHalfEven(m_value); }
    // What a bar shows of the value: the waiting note may move it past the end, a bar stops
    // at 100.
    int shownPercent() const { return qBound(0, wholeValue(), 100); }

    QString text() const { return m_text; }
    void setText(const QString &text);

    // Back to the state before a run: 0 and the idle text.
    void reset();

signals:
    void valueChanged(double value);
    void textChanged(const QString &text);

private:
    double m_value = 0.0;
    QString m_text;
};
