#include "services/filelist/addfoldercommand.h"

#include "core/appinfo.h"
#include "core/dialogs.h"
#include "ui/form1.h"
#include "core/settings.h"
#include "core/stepguard.h"
#include "services/filelist/addfoldertreefiles.h"
#include "services/folders/folderwalk.h"

AddFolderCommand::AddFolderCommand(Form1 &form)
    : m_form(form)
{
}

void AddFolderCommand::PushButton3_Click()
{
    Dialogs &dialogs = m_form.dialogs();
    StepGuard guard(dialogs, &m_form, QLatin1String(kLocation));
    const QString extensionKey = QLatin1String(Settings::Key::Extension);
    const QString lastFolderKey = QLatin1String(Settings::Key::LastFolder);

    QString answer;
    guard.run(100, [&] {
        const QString previous = Settings::ReadSetting(extensionKey, QLatin1String(Settings::Default::Extension));
        answer = dialogs.getText(&m_form, AppInfo::applicationTitle(),
                                 QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all "
                                                "txt files, doc for all doc files, etc.)"),
                                 previous);
        if (!answer.isEmpty())
            Settings::WriteSetting(extensionKey, answer);
    });
    if (guard.test(102, [&] { return answer.isEmpty(); }))
        return;
    guard.run(104, [&] { Settings::WriteSetting(extensionKey, answer); });

    QString folder;
    guard.run(106, [&] {
        const QString initial = Settings::ReadSetting(lastFolderKey, QLatin1String(Settings::Default::LastFolder));
        folder = BrowseForFolder(dialogs, &m_form, QStringLiteral("Please select folder:"), initial);
    });
    if (guard.test(108, [&] { return folder.isEmpty(); }))
        return;
    QString chosen;
    guard.run(110, [&] { chosen = folder; });
    guard.run(112, [&] { Settings::WriteSetting(lastFolderKey, chosen); });

    bool busy = false;
    guard.run(118, [&] {
        m_form.beginBusy();
        busy = true;
    });
    // The answer is used as typed: "*" gives "*.*" (every file), "png" gives "*.png".
    AddFolderTreeFiles(m_form, guard, folder, QLatin1String("*.") + answer);
    // A run that started before this command keeps the window busy after it.
    guard.run(142, [&] {
        if (busy)
            m_form.endBusy();
    });
}
