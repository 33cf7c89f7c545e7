#include "ui/progressbar.h"

#include "services/conversion/runprogress.h"

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void ProgressBar::setModel(RunProgress &model)
{
    m_model = &model;
    showValue();
    connect(m_model, &RunProgress::valueChanged, this, &ProgressBar::showValue);
    connect(m_model, &RunProgress::textChanged, this, [this] { update(); });
}

QString ProgressBar::text() const
{
    return m_model ? m_model->text() : QString();
}

void ProgressBar::showValue()
{
    setValue(qBound(0, m_model->wholeValue(), 100));
}
