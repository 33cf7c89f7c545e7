#include "services/filelist/addfilescommand.h"

#include "core/dialogs.h"
#include "core/paths.h"
#include "core/stepguard.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"

#include <QCoreApplication>

AddFilesCommand::AddFilesCommand(FileListModel &list, Dialogs &dialogs, FolderTreeAdder &treeAdder)
    : m_list(list)
    , m_dialogs(dialogs)
    , m_treeAdder(treeAdder)
{
}

namespace {

// The dialog's filters, the first chosen at the start: every kind of picture the converter
// takes, then GIF and PNG alone. The patterns come in both letter cases because some file
// dialogs match them case-sensitively.
QString pictureFilters()
{
    static const char *const extensions[] = {"png", "gif", "jpg", "jpeg", "jpe", "jfif", "bmp",
                                             "tif", "tiff", "webp", "ico"};
    QStringList patterns;
    for (const char *extension : extensions)
        patterns << QLatin1String("*.") + QLatin1String(extension);
    for (const char *extension : extensions)
        patterns << QLatin1String("*.") + QString::fromLatin1(extension).toUpper();
    return QCoreApplication::translate("AddFilesCommand", "All supported pictures (%1)")
               .arg(patterns.join(QLatin1Char(' ')))
           + QLatin1String(";;") + QCoreApplication::translate("AddFilesCommand", "GIF or PNG Pictures (*.gif *.png *.GIF *.PNG)");
}

} // namespace

void AddFilesCommand::chooseAndAdd()
{
    // A fresh dialog every time.
    const QStringList chosen = m_dialogs.getOpenFileNames(
        QCoreApplication::translate("AddFilesCommand", "Add File(s) - Hold Ctrl or Shift to select multiple files"), pictureFilters());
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
