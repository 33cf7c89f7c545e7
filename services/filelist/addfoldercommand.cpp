#include "services/filelist/addfoldercommand.h"

#include "core/appinfo.h"
#include "core/busystate.h"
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
    StepGuard guard(dialogs);
    const QString extensionKey = QLatin1String(Settings::Key::Extension);
    const QString lastFolderKey = QLatin1String(Settings::Key::LastFolder);

    const QString previous = Settings::ReadSetting(extensionKey, QLatin1String(Settings::Default::Extension));
    const QString answer = dialogs.getText(AppInfo::applicationTitle(),
                                           QStringLiteral("Enter file extension to load:\r\r(* for all files, txt "
                                                          "for all txt files, doc for all doc files, etc.)"),
                                           previous);
    if (answer.isEmpty())
        return;
    Settings::WriteSetting(extensionKey, answer);

    const QString initial = Settings::ReadSetting(lastFolderKey, QLatin1String(Settings::Default::LastFolder));
    const QString folder = BrowseForFolder(dialogs, QStringLiteral("Please select folder:"), initial);
    if (folder.isEmpty())
        return;
    Settings::WriteSetting(lastFolderKey, folder);

    // A run that started before this command keeps the window busy after it.
    m_form.busyState().begin();
    // The answer is used as typed: "*" gives "*.*" (every file), "png" gives "*.png".
    AddFolderTreeFiles(m_form, guard, folder, QLatin1String("*.") + answer);
    m_form.busyState().end();
}
