/*
 * Binds the add-all-files-in-folder button handler to the window it keeps.
 */
#include "filelist/addfoldercommand.h"

#include "app/form1.h"

AddFolderCommand::AddFolderCommand(Form1 &form)
    : m_form(form)
{
}

void AddFolderCommand::PushButton3_Click()
{
}
