#include "services/filelist/addfoldertreefiles.h"

#include "ui/form1.h"
#include "core/stepguard.h"
#include "ui/filelistview.h"
#include "services/folders/folderwalk.h"
#include "core/paths.h"
#include "services/folders/walkcontext.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStringList>

namespace {

// While the files are listed, the window gets its events about this often, and the files
// found meanwhile go into the list together. Letting events through after every folder would
// lay out and repaint the growing list far more often than anyone sees.
constexpr qint64 kListingPauseMs = 30;

} // namespace

bool AddFolderTreeFiles(Form1 &form, StepGuard &guard, const QString &folder, const QString &pattern)
{
    FileListView *list = form.listView();
    WalkContext context;
    const QMetaObject::Connection closing =
        QObject::connect(&form, &Form1::windowClosed, &form, [&context] { context.stop(); });
    const auto disconnect = qScopeGuard([&closing] { QObject::disconnect(closing); });

    QStringList folders{folder + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, context);

    QElapsedTimer sincePause;
    sincePause.start();
    QStringList items;
    auto addFound = [&] {
        list->AddFilesToList(items);
        items.clear();
    };
    for (const QString &entry : std::as_const(folders)) {
        if (context.stopped())
            return false;
        const QString dir = entry.left(entry.size() - 1);
        // The listing gives only files that exist at this moment: each is added without
        // being looked up once more, which on a tree of many thousands of files would take
        // longer than the listing itself.
        QStringList names;
        guard.run(Step::ListFolderFiles, [&] { names = ListFilesInFolder(dir, pattern); });
        for (const QString &name : std::as_const(names)) {
            if (name.startsWith(QLatin1Char('~')))
                continue;
            // Hidden files (a leading dot) are added like any other: no attribute of a file
            // keeps it out.
            items.append(NormalizePath(dir + QLatin1Char('/') + name));
        }
        if (sincePause.elapsed() >= kListingPauseMs) {
            addFound();
            context.yield();
            sincePause.restart();
        }
    }
    addFound();
    return !context.stopped();
}
