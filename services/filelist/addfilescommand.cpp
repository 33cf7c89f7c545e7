#include "services/filelist/addfilescommand.h"

#include "core/dialogs.h"
#include "ui/form1.h"
#include "core/stepguard.h"
#include "services/filelist/addfoldercommand.h"
#include "services/filelist/addfoldertreefiles.h"
#include "ui/filelistview.h"
#include "core/paths.h"

AddFilesCommand::AddFilesCommand(Form1 &form)
    : m_form(form)
{
}

void AddFilesCommand::PushButton2_Click()
{
    FileListView *list = m_form.listView();
    // A fresh dialog every time. The patterns come in both letter cases because some file
    // dialogs match them case-sensitively.
    const QStringList chosen =
        m_form.dialogs().getOpenFileNames(QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"),
                                          QStringLiteral("GIF or PNG Pictures (*.gif *.png *.GIF *.PNG)"));
    // In the dialog's order; no test of existence, extension or duplicates.
    for (const QString &path : chosen)
        list->AddFileToList(NormalizePath(path));
}

void AddFilesCommand::dropPaths(const QStringList &paths)
{
    FileListView *list = m_form.listView();
    for (const QString &path : paths) {
        if (IsFolder(path)) {
            QString folder = path;
            while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            // A folder that cannot be listed is reported as "Add All File(s) In Folder"
            // reports it, and the drop goes on.
            StepGuard guard(m_form.dialogs());
            if (!AddFolderTreeFiles(m_form, guard, folder, QStringLiteral("*.*")))
                return; // the window has closed
        } else if (IsExistingFile(path)) {
            list->AddFileToList(path);
        }
    }
}
