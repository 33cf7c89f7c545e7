#include "services/samples/samplefiles.h"

#include "core/appinfo.h"
#include "core/dialogs.h"
#include "ui/form1.h"
#include "core/settings.h"
#include "core/stepguard.h"
#include "ui/filelistview.h"
#include "services/folders/folderwalk.h"
#include "core/paths.h"
#include "services/samples/textscrambler.h"

#include <QStringList>
#include <QUrl>

namespace {

const char kQuestion[] = "Would you like this software to open the folder where these sample files are stored "
                         "(so that you can view them before working with them)?";

} // namespace

QString SampleFiles::key()
{
    return QStringLiteral("mossgate");
}

QString SampleFiles::folder()
{
    return AppInfo::applicationFolder() + QLatin1String("/Samples");
}

QString SampleFiles::sampleListText()
{
    // Without the folder there is simply nothing to record; the listing would call that a failure.
    if (!IsFolder(folder()))
        return QString();
    const QString prefix = folder() + QLatin1Char('/');
    QString text;
    for (const QString &name : ListFilesInFolder(folder(), QStringLiteral("*.*")))
        text += prefix + name + QLatin1Char('|');
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

void SampleFiles::RecordSampleFiles()
{
    Settings::WriteSetting(QLatin1String(Settings::Key::Snapshot),
                           TextScrambler::ScrambleText(sampleListText(), key()));
}

void SampleFiles::LoadSampleFiles(FileListView &list, Dialogs &dialogs)
{
    const QString stored = Settings::ReadSetting(QLatin1String(Settings::Key::Snapshot),
                                                 QLatin1String(Settings::Default::SnapshotOnLoad));
    const QString text = TextScrambler::UnscrambleText(stored, key());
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
            if (!list.FileListContains(path))
                list.AddFileToList(path);
            first = last;
            break;
        }
    }

    if (!dialogs.askYesNo(AppInfo::applicationTitle(), QLatin1String(kQuestion)))
        return;
    // A program folder at the root would give "//Samples/", which a file URL reads as a host.
    const QString shown = NormalizePath(folder() + QLatin1Char('/'));
    dialogs.openUrl(QUrl::fromLocalFile(shown)); // a folder that cannot be shown says nothing
}

void SampleFiles::PushButton5_Click(Form1 &form)
{
    StepGuard guard(form.dialogs());
    guard.run(Step::LoadTheSamples, [&] { LoadSampleFiles(*form.listView(), form.dialogs()); });
}
