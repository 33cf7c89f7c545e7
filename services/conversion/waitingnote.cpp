#include "services/conversion/waitingnote.h"

#include "services/conversion/runprogress.h"

#include <QtGlobal>

namespace WaitingNote {

int creepStep(int fileCount)
{
    return RunProgress::roundHalfEven(100.0 / qMax(1, fileCount) / 10.0);
}

int creepCap(int fileCount, int startValue)
{
    return RunProgress::roundHalfEven(100.0 / qMax(1, fileCount) + startValue - creepStep(fileCount));
}

double creepValue(int passes, int fileCount, int startValue)
{
    const double moved = double(passes - FirstPass) / CreepEvery * creepStep(fileCount) + startValue;
    const int cap = creepCap(fileCount, startValue);
    return moved < cap ? moved : cap;
}

QString text(const QString &baseText, int passes)
{
    QString note = baseText;
    if (!baseText.isEmpty())
        note += QLatin1String(", ");
    note += QLatin1String("Please wait.. ") + QString::number(passes - FirstPass);
    return note;
}

void showPass(RunProgress &progress, const QString &baseText, int startValue, int fileCount, int passes)
{
    if (passes < FirstPass)
        return;
    progress.setText(text(baseText, passes));
    if ((passes - FirstPass) % CreepEvery == 0)
        progress.setValue(creepValue(passes, fileCount, startValue));
}

void showEnd(RunProgress &progress, const QString &baseText)
{
    progress.setText(baseText.isEmpty() ? RunProgress::idleText() : baseText);
}

} // namespace WaitingNote
