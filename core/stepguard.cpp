#include "app/stepguard.h"

#include "app/errorreport.h"

void StepGuard::report(const QString &description)
{
    ReportApplicationError(m_dialogs, m_parent, m_location, m_line, description);
}
