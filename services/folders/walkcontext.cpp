#include "services/folders/walkcontext.h"

#include <QCoreApplication>

void WalkContext::yield()
{
    QCoreApplication::processEvents();
}
