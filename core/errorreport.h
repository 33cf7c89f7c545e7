#pragma once

#include <QString>

class Dialogs;

// The text of an error report: description, CR LF, location, "at line ", number, CR CR and
// the request to send a screenshot to the support address.
QString ComposeApplicationError(const QString &location, int line, const QString &description);

// Shows the composed report in a modal warning box titled "Application Error" with one OK button.
void ReportApplicationError(Dialogs &dialogs, const QString &location, int line,
                            const QString &description);
