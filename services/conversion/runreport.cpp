/*
 * Turns a run's result into the closing box: text stacks the headline, the converted line, the
 * stopped-run line, the PNG note and the failure list, mostly separated by blank lines, while
 * details lists every failure; show passes both to the dialogs, with an action only when something
 * failed.
 */
#include "services/conversion/runreport.h"

#include "core/appinfo.h"
#include "core/dialogs.h"

#include <QStringList>

namespace {

QString failureLine(const ConversionBatch::Failure &failure)
{
    return failure.input + QLatin1String(": ") + failure.reason;
}

} // namespace

RunReport::RunReport(ConversionRun::Result result)
    : m_result(std::move(result))
{
}

QString RunReport::text() const
{
    QString text = m_result.stopped ? tr("Stopped.") : tr("Done.");
    text += QLatin1String("\n\n") + convertedLine();
    // Files left alone are mentioned only for a stopped run, on the line right after the converted
    // line.
    if (m_result.stopped && m_result.leftAlone() > 0)
        text += QLatin1Char('\n') + leftAloneLine();
    const int savedAsPng = m_result.savedAsPng();
    if (savedAsPng > 0)
        text += QLatin1String("\n\n")
                + tr("%n result(s) were saved as PNG because their format cannot hold transparency.", nullptr,
                     savedAsPng);
    if (!m_result.failed.isEmpty())
        text += QLatin1String("\n\n") + failureLines();
    return text;
}

QString RunReport::details() const
{
    QStringList lines;
    for (const ConversionBatch::Failure &failure : m_result.failed)
        lines.append(failureLine(failure));
    return lines.join(QLatin1Char('\n'));
}

bool RunReport::show(Dialogs &dialogs) const
{
    // When nothing failed, an empty action text goes to the dialog.
    const QString action = m_result.failed.isEmpty() ? QString() : tr("Keep only the failed files in the list");
    return dialogs.showDetailedMessage(AppInfo::applicationTitle(), text(), details(), action);
}

// How many files were converted, and into which folders or beside their originals.
QString RunReport::convertedLine() const
{
    const int converted = int(m_result.converted.size());
    if (converted == 0)
        return tr("No file was converted.");
    QStringList places;
    for (const QString &folder : m_result.destinations)
        places.append(folder.isEmpty() ? tr("beside their originals") : tr("into %1").arg(folder));
    const QString where = places.join(tr(" and "));
    return tr("%n file(s) were converted %1.", nullptr, converted).arg(where);
}

QString RunReport::leftAloneLine() const
{
    return tr("%n file(s) were not converted because the run was stopped; nothing was written for them.", nullptr,
              m_result.leftAlone());
}

QString RunReport::failureLines() const
{
    const int failed = int(m_result.failed.size());
    // The count is out of all files of the run: 13 failures in 40 give "13 of 40 files failed:",
    // ten names, then "and 3 more".
    QString text = tr("%1 of %n file(s) failed:", nullptr, m_result.total).arg(failed);
    for (int i = 0; i < failed && i < ListedFailures; ++i)
        text += QLatin1Char('\n') + failureLine(m_result.failed.at(i));
    if (failed > ListedFailures)
        text += QLatin1Char('\n') + tr("and %n more (all of them are in the details)", nullptr, failed - ListedFailures);
    return text;
}
