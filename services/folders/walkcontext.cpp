#include "services/folders/walkcontext.h"

#include <QCoreApplication>

WalkContext::WalkContext(Dialogs &dialogs, QWidget *owner)
    : m_dialogs(dialogs)
    , m_owner(owner)
{
}

void WalkContext::yield()
{
    QCoreApplication::processEvents();
}
