/*
 * Lets waiting window events through, and reports to the callback only when one is set.
 */
#include "services/folders/walkcontext.h"

#include <QCoreApplication>

void WalkContext::yield()
{
    QCoreApplication::processEvents();
}

void WalkContext::tell(const QString &path, Untaken untaken, const QString &reason) const
{
    if (m_report)
        m_report(path, untaken, reason);
}
