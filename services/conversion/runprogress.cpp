/*
 * Holds the bar's value and text; each setter compares exactly and emits its signal only on a real
 * change, so reset emits only for what differs.
 */
#include "services/conversion/runprogress.h"

#include <cmath>

QString RunProgress::idleText()
{
    return tr("Progress Bar");
}

int RunProgress::roundHalfEven(double value)
{
    // 2.5 gives 2, 3.5 gives 4, 33.33 gives 33.
    return static_cast<int>(std::nearbyint(value));
}

RunProgress::RunProgress(QObject *parent)
    : QObject(parent)
    , m_text(idleText())
{
}

void RunProgress::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void RunProgress::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}

void RunProgress::reset()
{
    setValue(0.0);
    setText(idleText());
}
