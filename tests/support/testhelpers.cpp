#include "support/testhelpers.h"

#include "core/settings.h"
#include "ui/filelistview.h"

namespace TestHelpers {

QString stored(const char *key)
{
    return Settings::ReadSetting(QLatin1String(key), QStringLiteral("<absent>"));
}

QStringList texts(const FileListView *list)
{
    QStringList result;
    for (int position = 1; position <= list->count(); ++position)
        result << list->itemText(position);
    return result;
}

} // namespace TestHelpers
