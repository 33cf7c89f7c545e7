#pragma once

#include <QString>

class Dialogs;

// Asks the user for a folder, showing the title and offering folders only. The chooser opens
// on the initial folder when that exists, else on the home folder. Returns the chosen path
// without a trailing "/" (the root stays "/"), or empty text on cancel.
QString pickFolder(Dialogs &dialogs, const QString &title, const QString &initialFolder);
