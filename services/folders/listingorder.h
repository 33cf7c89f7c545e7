#pragma once

#include <QCollator>
#include <QStringList>

// The order in which a file manager shows a folder's content, and so the order in which the
// files of a folder tree enter the list: names compared as people read them, in the user's
// language, letter case aside and numbers by their value ("f2" before "f10", "photo" beside
// "Photo"), and a folder's own files before the folders below it, each of those in turn the
// same way. Names that such a comparison cannot tell apart ("a.png" and "A.png", "f2" and
// "f02") keep a fixed order among themselves, by their characters.
//
// The comparison is costly to set up and to run name by name: make one order per walk, and
// hand it whole lists.
class ListingOrder
{
public:
    ListingOrder();

    // Sorts the bare names of one folder's files.
    void sortNames(QStringList &names) const;
    // Sorts a list of folders (paths ending with "/") into the order in which their files come:
    // each folder right before the folders below it, the folders below one folder by name.
    void sortFolders(QStringList &folders) const;

private:
    QCollator m_collator;
};
