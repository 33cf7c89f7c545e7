#include "services/commandline/consolemain.h"

#include "buildconfig.h"
#include "core/appinfo.h"
#include "core/translations.h"
#include "services/commandline/consoletext.h"
#include "services/commandline/convertcommand.h"
#include "services/commandline/startoptions.h"
#include "services/commandline/stopsignals.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace {

void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int ConsoleMain::exec(int &argc, char **argv, const StartOptions &options, StartedConverter started)
{
    if (options.mode() != StartOptions::Mode::Convert)
        started.end();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppInfo::productName());
    QCoreApplication::setApplicationVersion(QStringLiteral(VITRELLO_VERSION));
    Translations::install(QLocale::system());

    if (options.mode() == StartOptions::Mode::Help) {
        write(stdout, StartOptions::helpText());
        return 0;
    }
    if (options.mode() == StartOptions::Mode::Version) {
        write(stdout, AppInfo::productName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                          + QLatin1Char('\n'));
        return 0;
    }
    if (options.mode() != StartOptions::Mode::Convert) {
        // The options were read before the user's language was known; read again, they say
        // what is wrong with them in it.
        const StartOptions reread(StartOptions::fromMain(argc, argv));
        write(stderr, QCoreApplication::translate("ConsoleMain", "vitrello: %1\nTry \"vitrello --help\".\n")
                          .arg(ConsoleText::oneLine(reread.usageError())));
        return ConvertCommand::UsageError;
    }

    ConvertCommand command(options);
    command.adoptConverter(std::move(started));
    QObject::connect(&command, &ConvertCommand::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    // Stopped from outside, the run stops its converters and removes their temporary files;
    // the exit code is the shell's for a program ended by that signal.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::received, &command,
                     [&command](int signal) { command.interrupt(128 + signal); });
    QTimer::singleShot(0, &command, &ConvertCommand::start);
    return app.exec();
}
