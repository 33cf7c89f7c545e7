#include "core/errorreport.h"

#include "core/appinfo.h"
#include "core/dialogs.h"

QString ComposeApplicationError(const QString &location, int line, const QString &description)
{
    return description + QLatin1String("\r\n") + location + QLatin1String("at line ") + QString::number(line)
        + QLatin1String("\r\r") + QLatin1String("Please email screenshot of this message to ")
        + AppInfo::supportAddress();
}

void ReportApplicationError(Dialogs &dialogs, const QString &location, int line,
                            const QString &description)
{
    dialogs.showMessage(QStringLiteral("Application Error"),
                        ComposeApplicationError(location, line, description), Dialogs::Icon::Warning);
}
