#pragma once

#include "services/conversion/conversionrun.h"

#include <QCoreApplication>
#include <QString>

class Dialogs;

// The window's words for what a run did: the closing box begins with "Done." (or "Stopped."
// when the user stopped the run), says how many files were converted and where they went,
// which results were saved as PNG, and the first failed files; its details hold every failed
// file with its reason, and a button keeps only the failed files in the list for another try.
class RunReport
{
    Q_DECLARE_TR_FUNCTIONS(RunReport)

public:
    // The box lists at most this many failed files by name; the details list them all.
    static constexpr int ListedFailures = 10;

    explicit RunReport(ConversionRun::Result result);

    QString text() const;
    // Every failed file with its reason, one a line; empty when none failed.
    QString details() const;
    // Shows the box; true when the user chose to keep only the failed files in the list.
    bool show(Dialogs &dialogs) const;

private:
    QString convertedLine() const;
    QString leftAloneLine() const;
    QString failureLines() const;

    ConversionRun::Result m_result;
};
