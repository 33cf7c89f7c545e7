/*
 * Runs "Add All File(s) In Folder" as a fixed sequence: it asks for an extension, then for a
 * folder, then walks the tree. Each answer is saved as soon as it is given. Cancelling either
 * question ends the command before anything is added or made busy.
 */
#include "services/filelist/addfoldercommand.h"

#include "core/appinfo.h"
#include "core/busystate.h"
#include "core/dialogs.h"
#include "core/settings.h"
#include "core/stepguard.h"
#include "services/filelist/foldertreeadder.h"
#include "services/folders/folderpicker.h"

#include <QCoreApplication>

AddFolderCommand::AddFolderCommand(Dialogs &dialogs, BusyState &busy, FolderTreeAdder &treeAdder)
    : m_dialogs(dialogs)
    , m_busy(busy)
    , m_treeAdder(treeAdder)
{
}

void AddFolderCommand::chooseAndAdd()
{
    // Created before the questions so that the walk's failures are reported together under this
    // command.
    StepGuard guard(m_dialogs);
    const QString extensionKey = QLatin1String(Settings::Key::Extension);
    const QString lastFolderKey = QLatin1String(Settings::Key::LastFolder);

    const QString previous = Settings::ReadSetting(extensionKey, QLatin1String(Settings::Default::Extension));
    const QString answer = m_dialogs.getText(AppInfo::applicationTitle(),
                                             QCoreApplication::translate("AddFolderCommand",
                                                                        "Enter file extension to load:\r\r(* for all "
                                                                        "files, txt for all txt files, doc for all doc "
                                                                        "files, etc.)"),
                                             previous);
    // An empty answer (cancelled, or the text cleared) keeps the extension that was stored before.
    if (answer.isEmpty())
        return;
    // Saved before the folder is asked for, so cancelling the folder still remembers the new
    // extension.
    Settings::WriteSetting(extensionKey, answer);

    const QString initial = Settings::ReadSetting(lastFolderKey, QLatin1String(Settings::Default::LastFolder));
    const QString folder = pickFolder(m_dialogs, QCoreApplication::translate("AddFolderCommand", "Please select folder:"), initial);
    if (folder.isEmpty())
        return;
    // Only a folder that was actually chosen replaces the one the chooser opens on next time.
    Settings::WriteSetting(lastFolderKey, folder);

    // A run that started before this command keeps the program busy after it.
    m_busy.begin();
    // The answer is used as typed: "*" gives "*.*" (every file), "png" gives "*.png".
    m_treeAdder.addTree(guard, folder, QLatin1String("*.") + answer);
    // Runs whether or not addTree finished, so an abandoned walk does not leave the program busy.
    m_busy.end();
}
