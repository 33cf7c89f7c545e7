#include "services/folders/folderpicker.h"

#include "core/dialogs.h"
#include "core/paths.h"

#include <QDir>

QString pickFolder(Dialogs &dialogs, const QString &title, const QString &initialFolder)
{
    // Without a folder to start from, the chooser opens at home, never in whatever folder
    // the program happened to be started from.
    const QString start = IsFolder(initialFolder) ? initialFolder : QDir::homePath();
    return WithoutTrailingSlash(dialogs.getExistingDirectory(title, start));
}
