/*
 * Works out how far the progress bar creeps during a long conversion and builds or finds the
 * "Please wait.. " note in the bar's text. showPass ties them together: each pass from FirstPass
 * on replaces the text, and only passes that fall on a creep step also move the value. noteStart
 * reads back what text() wrote, so the two must keep the same separator and counter format.
 */
#include "services/conversion/waitingnote.h"

#include "services/conversion/runprogress.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>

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
    // For example, with 4 files and a start value of 20, the step is 2 (2.5 rounds to even) and
    // the cap is 43: pass 50 gives 20, pass 200 gives 22, pass 350 gives 24.
    const double moved = double(passes - FirstPass) / CreepEvery * creepStep(fileCount) + startValue;
    const int cap = creepCap(fileCount, startValue);
    return moved < cap ? moved : cap;
}

namespace {

const QLatin1String kSeparator(", ");

QString pleaseWait()
{
    return QCoreApplication::translate("WaitingNote", "Please wait.. ");
}

} // namespace

QString text(const QString &baseText, int passes)
{
    QString note = baseText;
    if (!baseText.isEmpty())
        note += kSeparator;
    // The counter starts at 0 on the first pass that shows a note.
    note += pleaseWait() + QString::number(passes - FirstPass);
    return note;
}

qsizetype noteStart(const QString &text)
{
    // The last one counts: a file name may read "Please wait.. " too.
    const QString note = pleaseWait();
    const qsizetype at = text.lastIndexOf(note);
    if (at < 0)
        return text.size();
    const QStringView count = QStringView(text).mid(at + note.size());
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // A text where "Please wait.. " is followed by anything other than digits ends in no note, so
    // nothing in it is cut off.
    if (count.isEmpty() || !std::all_of(count.cbegin(), count.cend(), isDigit))
        return text.size();
    // For example, "a.png, Please wait.. 12" gives the index of the ", ", and "Please wait.. 3"
    // gives 0.
    return QStringView(text).left(at).endsWith(kSeparator) ? at - kSeparator.size() : at;
}

void showPass(RunProgress &progress, const QString &baseText, int startValue, int fileCount, int passes)
{
    if (passes < FirstPass)
        return;
    progress.setText(text(baseText, passes));
    // The text changes on every pass, but the value changes only on pass 50, 200, 350 and so on.
    if ((passes - FirstPass) % CreepEvery == 0)
        progress.setValue(creepValue(passes, fileCount, startValue));
}

void showEnd(RunProgress &progress, const QString &baseText)
{
    progress.setText(baseText.isEmpty() ? RunProgress::idleText() : baseText);
}

} // namespace WaitingNote
