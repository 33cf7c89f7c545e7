/*
 * Binds the add-files button handler and the drop handler to the window.
 */
#include "filelist/addfilescommand.h"

#include "app/form1.h"

AddFilesCommand::AddFilesCommand(Form1 &form)
    : m_form(form)
{
}

void AddFilesCommand::PushButton2_Click()
{
}

void AddFilesCommand::dropPaths(const QStringList &paths)
{
    Q_UNUSED(paths);
}
