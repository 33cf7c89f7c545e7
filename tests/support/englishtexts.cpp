// Linked into every test program: the tests read the program's English texts, with their
// plural forms ("1 file was converted"), as a user without a translation does, whatever the
// language of the machine they run on.
#include "core/translations.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

void installEnglish()
{
    Translations::install(QLocale(QLocale::English));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglish)
