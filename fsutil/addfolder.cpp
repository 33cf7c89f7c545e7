/*
 * Wraps the folder dialog to trim its result, and lists a folder's matching files by name.
 */
#include "fsutil/addfolder.h"

#include "app/dialogs.h"

QString BrowseForFolder(Dialogs &dialogs, QWidget *owner, const QString &title, const QString &initialFolder)
{
    QString folder = dialogs.getExistingDirectory(owner, title, initialFolder);
    // Strips every trailing slash but keeps a lone "/": "/a/b//" becomes "/a/b".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

#include "fsutil/paths.h"

#include <QDir>
#include <QStringList>

// First version: a plain listing; the walk's own listing replaces it.
QStringList ListFilesInFolder(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList kept;
    // The joined path gets exactly one slash whether or not folder ends in one.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString &name : names)
        if (IsExistingFile(base + name))
            kept.append(name);
    return kept;
}
