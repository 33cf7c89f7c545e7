#pragma once

class BusyState;
class Dialogs;
class FolderTreeAdder;

// "Add All File(s) In Folder": asks for an extension and a folder, remembers both, and adds
// every file of that folder tree with the extension (see FolderTreeAdder for which files and
// in what order), keeping the program busy meanwhile.
class AddFolderCommand
{
public:
    AddFolderCommand(Dialogs &dialogs, BusyState &busy, FolderTreeAdder &treeAdder);

    void chooseAndAdd();

private:
    Dialogs &m_dialogs;
    BusyState &m_busy;
    FolderTreeAdder &m_treeAdder;
};
