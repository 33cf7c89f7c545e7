#include "core/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Where the build puts the program's .qm files among its resources.
const char kFolder[] = ":/i18n";
const char kProgram[] = "vitrello";
// The language of the source texts: a language without a translation reads them.
const char kSourceLanguage[] = "en";

QTranslator *loaded(QTranslator *translator, bool found)
{
    if (found && QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

} // namespace

void Translations::install(const QLocale &locale)
{
    QCoreApplication *application = QCoreApplication::instance();
    QTranslator *program = new QTranslator(application);
    const QString folder = QLatin1String(kFolder);
    const QString name = QLatin1String(kProgram);
    if (!loaded(program, program->load(locale, name, QStringLiteral("_"), folder))) {
        program = new QTranslator(application);
        if (!loaded(program, program->load(name + QLatin1Char('_') + QLatin1String(kSourceLanguage), folder)))
            return;
    }
    // Qt's texts in the language the program speaks, not in one it lacks: with LANGUAGE=es:de the
    // program speaks German, and so do its buttons.
    QTranslator *qt = new QTranslator(application);
    loaded(qt, qt->load(QLocale(program->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}
