#pragma once

#include <QString>

class Dialogs;
class QWidget;

// A modal folder chooser owned by the given window, showing the title and offering folders
// only; it opens on the initial folder when that exists. Returns the chosen path without a
// trailing "/" (the root stays "/"), or empty text on cancel.
QString BrowseForFolder(Dialogs &dialogs, QWidget *owner, const QString &title, const QString &initialFolder);
