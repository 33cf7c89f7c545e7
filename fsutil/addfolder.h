#pragma once

#include <QString>
#include <QStringList>

class Dialogs;
class QWidget;

// A modal folder chooser owned by the given window, showing the title and offering folders
// only; it opens on the initial folder when that exists. Returns the chosen path without a
// trailing "/" (the root stays "/"), or empty text on cancel.
QString BrowseForFolder(Dialogs &dialogs, QWidget *owner, const QString &title, const QString &initialFolder);

// The names (without folder) of the files in one folder that match a wildcard pattern such
// as "*.*" or "*.png", hidden files included, folders excluded, in directory-listing order.
QStringList ListFilesInFolder(const QString &folder, const QString &pattern);
