/*
 * Passes a step's failure to the error report with the guard's dialogs.
 */
#include "core/stepguard.h"

#include "core/errorreport.h"

void StepGuard::report(const ReportPoint &point, const QString &description)
{
    ReportApplicationError(m_dialogs, QLatin1String(point.location), point.line, description);
}
