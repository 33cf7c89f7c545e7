#include "ui/progressbar.h"

#include <cmath>

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void ProgressBar::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QString ProgressBar::text() const
{
    return m_text;
}

void ProgressBar::setRealValue(double value)
{
    m_value = value;
    setValue(qBound(0, wholeValue(), 100));
}

int ProgressBar::wholeValue() const
{
    return static_cast<int>(std::nearbyint(m_value));
}
