#include "services/folders/walkcontext.h"

#include <QCoreApplication>

void WalkContext::yield()
{
    QCoreApplication::processEvents();
}

void WalkContext::tellUnreachable(const QString &path, const QString &reason) const
{
    if (m_unreachable)
        m_unreachable(path, reason);
}
