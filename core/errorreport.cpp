/*
 * Builds the application-error text from a handler's location, a step's line number and a
 * description, and shows it as a warning through the Dialogs interface.
 */
#include "core/errorreport.h"

#include "core/appinfo.h"
#include "core/dialogs.h"

#include <QCoreApplication>

// No space is added between the location and "at line ", so location texts end with their own
// space, as the Location constants do.
QString ComposeApplicationError(const QString &location, int line, const QString &description)
{
    // The location names the handler in the program's code and is never translated.
    return description + QLatin1String("\r\n") + location
        + QCoreApplication::translate("ErrorReport", "at line ") + QString::number(line) + QLatin1String("\r\r")
        + QCoreApplication::translate("ErrorReport", "Please email screenshot of this message to ")
        + AppInfo::supportAddress();
}

void ReportApplicationError(Dialogs &dialogs, const QString &location, int line,
                            const QString &description)
{
    // Both the title and the request sentence are translated, but the location is not.
    dialogs.showMessage(QCoreApplication::translate("ErrorReport", "Application Error"),
                        ComposeApplicationError(location, line, description), Dialogs::Icon::Warning);
}
