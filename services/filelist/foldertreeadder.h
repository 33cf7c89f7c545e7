#pragma once

#include "services/folders/walkcontext.h"

#include <QString>

class FileListModel;
class StepGuard;

// Puts every file of a folder tree into the file list: the walk behind "Add All File(s) In
// Folder" and behind folders dropped on the list.
class FolderTreeAdder
{
public:
    explicit FolderTreeAdder(FileListModel &list);

    // Adds every file in folder, and in every folder below it, whose name matches pattern, in
    // the order a file manager shows them (see ListingOrder): the folder's own files by name,
    // then each folder below it by name, its files first and its own folders after them.
    // Names beginning with "~" (office programs' lock and backup files) are left out, wherever
    // the folder comes from. Every added path has passed through NormalizePath, and each entry
    // is added through folder (ending with "/"). folder may end with "/" or not. Failures go to
    // guard's report with the lines of the "Add All File(s) In Folder" command; a folder that
    // cannot be listed adds nothing and the others go on. When every file is accounted for,
    // failures and left-out files go to the walk's report instead (see accountForEveryFile()).
    // The window keeps handling its events meanwhile. Returns false when the adding was
    // abandoned before it was done.
    bool addTree(StepGuard &guard, const QString &folder, const QString &pattern);

    // Every walk from now on accounts for every file (see WalkContext): each file or folder it
    // does not add to the list, it tells to report.
    void accountForEveryFile(WalkContext::Report report);

    // The window has closed: the walk under way ends at its next step, what it found and has
    // not yet added is given up, and no later walk starts.
    void abandon();

private:
    FileListModel &m_list;
    // One for every walk, so that abandoning ends a walk that runs inside another one (a
    // folder dropped while a tree is being added) as well.
    WalkContext m_walk;
};
