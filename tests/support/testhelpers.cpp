#include "support/testhelpers.h"

#include "core/settings.h"

namespace TestHelpers {

QString stored(const char *key)
{
    return Settings::ReadSetting(QLatin1String(key), QStringLiteral("<absent>"));
}

} // namespace TestHelpers
