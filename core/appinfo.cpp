/*
 * Gives the program's name, title, folder and addresses. Two process-wide overrides let tests
 * replace the folder and the home page.
 */
#include "core/appinfo.h"

#include "buildconfig.h"

#include <QCoreApplication>

namespace {
QString &folderOverride()
{
    // Function-local statics are built on first call, so the order of static initialisation across
    // files does not matter.
    static QString folder;
    return folder;
}

QString &homePageOverride()
{
    static QString address = QStringLiteral(VITRELLO_HOME_PAGE);
    return address;
}
} // namespace

namespace AppInfo {

QString productName()
{
    return QStringLiteral("Vitrello");
}

QString titleFromName(const QString &name)
{
    QString title = name;
    // Cuts at the last blank until the title fits; a 50-character name without blanks keeps its
    // first 40 characters.
    while (title.size() > 40) {
        const int blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0) {
            title.truncate(40);
            break;
        }
        title.truncate(blank);
    }
    return title;
}

QString applicationTitle()
{
    return titleFromName(productName());
}

QString applicationFolder()
{
    // An empty override counts as none, so setting "" brings back the program file's folder.
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setApplicationFolder(const QString &folder)
{
    folderOverride() = folder;
}

QString supportAddress()
{
    return QStringLiteral(VITRELLO_SUPPORT_EMAIL);
}

QString homePage()
{
    return homePageOverride();
}

void setHomePage(const QString &address)
{
    homePageOverride() = address;
}

} // namespace AppInfo
