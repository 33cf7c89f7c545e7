#include "services/commandline/consolemain.h"
#include "services/commandline/startoptions.h"
#include "services/instance/singleinstance.h"
#include "ui/form1.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt's own message for a missing display names plugins; say what to do instead.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A window already open works in a folder of its own: relative paths are made absolute
// against the folder this start was made in.
QStringList absolutePaths(const QStringList &paths)
{
    QStringList absolute;
    for (const QString &path : paths) {
        if (!path.isEmpty())
            absolute << QDir::cleanPath(QDir::current().absoluteFilePath(path));
    }
    return absolute;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before any application object exists: converting, the help and the version need no
    // display. options.paths() are the files and folders the window starts with.
    const StartOptions options(StartOptions::fromMain(argc, argv));
    if (options.mode() != StartOptions::Mode::Window)
        return ConsoleMain::exec(argc, argv, options);

    if (!displayAvailable()) {
        std::fputs("vitrello: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start it from a desktop session, or on a machine without a screen run it inside a\n"
                   "virtual X server:  xvfb-run -a ./build/vitrello\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vitrello"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vitrello"));

    // One window per user: a window already open takes this start's paths, and this start ends.
    const QStringList paths = absolutePaths(options.paths());
    SingleInstance instance;
    const SingleInstance::Start start = instance.start(paths);
    if (start == SingleInstance::Start::HandedOver)
        return 0;
    if (start == SingleInstance::Start::Alone)
        std::fputs(qPrintable(QCoreApplication::translate("main", "vitrello: %1; this window opens on its own.\n")
                                  .arg(instance.problem())),
                   stderr);

    QtDialogs dialogs;
    Form1 window(dialogs);
    dialogs.setWindow(&window);
    QObject::connect(&window, &Form1::windowClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Connected before the start-up, whose boxes let a later start's paths in already.
    QObject::connect(&instance, &SingleInstance::pathsReceived, &window, &Form1::openPaths);
    window.Form_Load();
    window.showCentred();
    // Added from within the event loop, as a drop is, so that closing the window during a long
    // folder walk ends the program.
    if (!paths.isEmpty())
        QMetaObject::invokeMethod(&window, [&window, paths] { window.addPaths(paths); }, Qt::QueuedConnection);
    return app.exec();
}
