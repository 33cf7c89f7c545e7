#pragma once

class QLocale;

// The program's texts in the user's language. The translations are built into the program,
// so the built and the installed program find them alike.
namespace Translations {

// Installs, into the running application, the program's translation for the first of the
// locale's languages (QLocale::uiLanguages) that it has one for; English, which holds only the
// plural forms of the English texts, when it has none. Qt's own texts (the standard buttons,
// the file dialog) follow in the same language when the system has them. Needs an application
// object; the translators live as long as it does.
void install(const QLocale &locale);

} // namespace Translations
