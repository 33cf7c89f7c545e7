#include "support/testhelpers.h"

#include "core/appinfo.h"
#include "core/settings.h"

#include <QDir>
#include <QDirIterator>

namespace TestHelpers {

QString stored(const char *key)
{
    return Settings::ReadSetting(QLatin1String(key), QStringLiteral("<absent>"));
}

QStringList samplePaths()
{
    const QString folder = AppInfo::applicationFolder() + QLatin1String("/Samples");
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        paths.append(folder + QLatin1Char('/') + it.fileName());
    }
    return paths;
}

} // namespace TestHelpers
