#include "core/stepguard.h"

#include "core/errorreport.h"

void StepGuard::report(const QString &description)
{
    ReportApplicationError(m_dialogs, m_parent, m_location, m_line, description);
}
