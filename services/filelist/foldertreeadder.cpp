#include "services/filelist/foldertreeadder.h"

#include "core/paths.h"
#include "core/stepguard.h"
#include "services/filelist/filelistmodel.h"
#include "services/folders/folderwalk.h"
#include "services/folders/listingorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

namespace {

// While the files are listed, the window gets its events about this often, and the files
// found meanwhile go into the list together. Letting events through after every folder would
// lay out and repaint the growing list far more often than anyone sees.
constexpr qint64 kListingPauseMs = 30;

QString lockFileLeftOut()
{
    return QCoreApplication::translate("FolderTreeAdder",
                                       "names beginning with ~ (lock and backup files) are left out of folders");
}

} // namespace

FolderTreeAdder::FolderTreeAdder(FileListModel &list)
    : m_list(list)
{
}

void FolderTreeAdder::accountForEveryFile(WalkContext::Report report)
{
    m_walk.accountForEveryFile(std::move(report));
}

void FolderTreeAdder::abandon()
{
    m_walk.stop();
}

bool FolderTreeAdder::addTree(StepGuard &guard, const QString &folder, const QString &pattern)
{
    QStringList folders{WithoutTrailingSlash(folder) + QLatin1Char('/')};
    // The files remember the folder they came through, in the form their paths begin with.
    const QString addedThrough = NormalizePath(folders.first());
    collectSubfolders(folders, true, m_walk);
    // The walk finds the folders level by level, in the order the disk keeps them, which
    // means nothing to the user; the files come in the order a file manager shows them.
    const ListingOrder order;
    order.sortFolders(folders);

    QElapsedTimer sincePause;
    sincePause.start();
    QStringList items;
    auto addFound = [&] {
        m_list.append(items, addedThrough);
        items.clear();
    };
    for (const QString &entry : std::as_const(folders)) {
        if (m_walk.stopped())
            return false;
        const QString dir = entry.left(entry.size() - 1);
        // The listing gives only files that exist at this moment: each is added without
        // being looked up once more, which on a tree of many thousands of files would take
        // longer than the listing itself.
        QStringList names;
        if (m_walk.accountsForEveryFile())
            names = listEveryFileInFolder(dir, pattern, m_walk);
        else
            guard.run(Step::ListFolderFiles, [&] { names = listFilesInFolder(dir, pattern); });
        order.sortNames(names);
        for (const QString &name : std::as_const(names)) {
            const QString path = NormalizePath(dir + QLatin1Char('/') + name);
            if (name.startsWith(QLatin1Char('~'))) {
                m_walk.tell(path, WalkContext::Untaken::LeftOut, lockFileLeftOut());
                continue;
            }
            // Hidden files (a leading dot) are added like any other: no attribute of a file
            // keeps it out.
            items.append(path);
        }
        if (sincePause.elapsed() >= kListingPauseMs) {
            addFound();
            m_walk.yield();
            sincePause.restart();
        }
    }
    addFound();
    return !m_walk.stopped();
}
