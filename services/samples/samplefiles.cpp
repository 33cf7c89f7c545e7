#include "services/samples/samplefiles.h"

#include "core/appinfo.h"
#include "core/dialogs.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/stepguard.h"
#include "services/filelist/filelistmodel.h"
#include "services/folders/folderwalk.h"
#include "services/samples/textscrambler.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

namespace {

const char kQuestion[] = QT_TRANSLATE_NOOP("SampleFiles", "Would you like this software to open the folder where these sample files are stored "
                         "(so that you can view them before working with them)?");

// The key of the scrambled "Snapshot" text.
QString scrambleKey()
{
    return QStringLiteral("mossgate");
}

// The application folder followed by "/Samples".
QString folder()
{
    return AppInfo::applicationFolder() + QLatin1String("/Samples");
}

// The full paths of the files in the sample folder, in listing order, joined by "|".
QString sampleListText()
{
    // Without the folder there is simply nothing to record; the listing would call that a failure.
    if (!IsFolder(folder()))
        return QString();
    const QString prefix = folder() + QLatin1Char('/');
    QString text;
    for (const QString &name : listFilesInFolder(folder(), QStringLiteral("*.*")))
        text += prefix + name + QLatin1Char('|');
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

// Whether the sample folder the stored paths lie in still exists. Every stored path is that
// folder, "/" and a name; as "|" may stand in a path, each run of pieces from the first on is
// tried as the first path, and only a folder named "Samples" counts.
bool recordedFolderExists(const QString &stored)
{
    const QString text = TextScrambler::UnscrambleText(stored, scrambleKey());
    const QString sampleFolder = QStringLiteral("/Samples/");
    for (int end = text.indexOf(QLatin1Char('|')); ; end = text.indexOf(QLatin1Char('|'), end + 1)) {
        const QString folder = GetFolderPart(end < 0 ? text : text.left(end));
        if (folder.endsWith(sampleFolder) && IsFolder(folder))
            return true;
        if (end < 0)
            return false;
    }
}

void addRecordedSamples(FileListModel &list, Dialogs &dialogs)
{
    const QString stored = Settings::ReadSetting(QLatin1String(Settings::Key::Snapshot),
                                                 QLatin1String(Settings::Default::SnapshotOnLoad));
    const QString text = TextScrambler::UnscrambleText(stored, scrambleKey());
    const QStringList pieces = text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    for (int first = 0; first < pieces.size(); ++first) {
        // "|" may stand in a path here (the program's folder, a file name), so the pieces from
        // this one on are tried together first, the longest run that names an existing file
        // winning. Only files count: the part of a folder name before its "|" may well exist
        // as a folder, and a folder is no sample.
        for (int last = int(pieces.size()) - 1; last >= first; --last) {
            const QString path = pieces.mid(first, last - first + 1).join(QLatin1Char('|'));
            if (!IsExistingFile(path))
                continue;
            if (!list.contains(path))
                list.append(path);
            first = last;
            break;
        }
    }

    if (!dialogs.askYesNo(AppInfo::applicationTitle(), QCoreApplication::translate("SampleFiles", kQuestion)))
        return;
    // A program folder at the root would give "//Samples/", which a file URL reads as a host.
    const QString shown = NormalizePath(folder() + QLatin1Char('/'));
    dialogs.openUrl(QUrl::fromLocalFile(shown)); // a folder that cannot be shown says nothing
}

} // namespace

void SampleFiles::recordUnlessRecorded()
{
    const QString snapshotKey = QLatin1String(Settings::Key::Snapshot);
    const QString stored = Settings::ReadSetting(snapshotKey, QLatin1String(Settings::Default::SnapshotAtStartup));
    // A record of a folder that is gone (the program was moved, from its build folder to where
    // it is installed, say) names no sample any more.
    if (!stored.isEmpty() && recordedFolderExists(stored))
        return;
    Settings::WriteSetting(snapshotKey, TextScrambler::ScrambleText(sampleListText(), scrambleKey()));
}

void SampleFiles::load(FileListModel &list, Dialogs &dialogs)
{
    StepGuard guard(dialogs);
    guard.run(Step::LoadTheSamples, [&] { addRecordedSamples(list, dialogs); });
}
