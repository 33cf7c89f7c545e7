#pragma once

#include <QStringList>

class Dialogs;
class FileListModel;
class FolderTreeAdder;

// "Add Image File(s)", and files or folders dropped on the list from other programs.
class AddFilesCommand
{
public:
    AddFilesCommand(FileListModel &list, Dialogs &dialogs, FolderTreeAdder &treeAdder);

    // Lets the user pick any number of pictures and adds them in the order picked.
    void chooseAndAdd();
    // Adds each dropped file as it is and every file of each dropped folder tree, in the
    // dropped order; a path that is neither a file nor a folder is passed over.
    void addDropped(const QStringList &paths);

private:
    FileListModel &m_list;
    Dialogs &m_dialogs;
    FolderTreeAdder &m_treeAdder;
};
