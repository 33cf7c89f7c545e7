#include "services/conversion/waitingnote.h"

#include "ui/progressbar.h"

#include <QtGlobal>
#include <cmath>

namespace {

// The nearest whole number; an exact half goes to the even neighbour (the default rounding
// mode of the floating-point unit).
int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

namespace WaitingNote {

int creepStep(int fileCount)
{
    return roundHalfEven(100.0 / qMax(1, fileCount) / 10.0);
}

int creepCap(int fileCount, int startValue)
{
    return roundHalfEven(100.0 / qMax(1, fileCount) + startValue - creepStep(fileCount));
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

void showPass(ProgressBar &bar, const QString &baseText, int startValue, int fileCount, int passes)
{
    if (passes < FirstPass)
        return;
    bar.setText(text(baseText, passes));
    if ((passes - FirstPass) % CreepEvery == 0)
        bar.setRealValue(creepValue(passes, fileCount, startValue));
}

void showEnd(ProgressBar &bar, const QString &baseText)
{
    bar.setText(baseText.isEmpty() ? QStringLiteral("Progress Bar") : baseText);
}

} // namespace WaitingNote
