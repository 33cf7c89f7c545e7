#include "fsutil/addfolder.h"

#include "app/dialogs.h"

QString BrowseForFolder(Dialogs &dialogs, QWidget *owner, const QString &title, const QString &initialFolder)
{
    QString folder = dialogs.getExistingDirectory(owner, title, initialFolder);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}
