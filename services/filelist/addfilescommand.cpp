#include "services/filelist/addfilescommand.h"

#include "core/dialogs.h"
#include "core/paths.h"
#include "core/stepguard.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"

AddFilesCommand::AddFilesCommand(FileListModel &list, Dialogs &dialogs, FolderTreeAdder &treeAdder)
    : m_list(list)
    , m_dialogs(dialogs)
    , m_treeAdder(treeAdder)
{
}

void AddFilesCommand::chooseAndAdd()
{
    // A fresh dialog every time. The patterns come in both letter cases because some file
    // dialogs match them case-sensitively.
    const QStringList chosen =
        m_dialogs.getOpenFileNames(QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"),
                                   QStringLiteral("GIF or PNG Pictures (*.gif *.png *.GIF *.PNG)"));
    // In the dialog's order; no test of existence, extension or duplicates.
    for (const QString &path : chosen)
        m_list.append(NormalizePath(path));
}

void AddFilesCommand::addDropped(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (IsFolder(path)) {
            // A folder that cannot be listed is reported as "Add All File(s) In Folder"
            // reports it, and the drop goes on.
            StepGuard guard(m_dialogs);
            if (!m_treeAdder.addTree(guard, path, QStringLiteral("*.*")))
                return; // the window has closed
        } else if (IsExistingFile(path)) {
            m_list.append(path);
        }
    }
}
