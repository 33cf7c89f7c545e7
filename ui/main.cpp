#include "services/commandline/consolemain.h"
#include "services/commandline/startoptions.h"
#include "ui/form1.h"
#include "ui/qtdialogs.h"

#include <QApplication>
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

    QtDialogs dialogs;
    Form1 window(dialogs);
    dialogs.setWindow(&window);
    QObject::connect(&window, &Form1::windowClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.Form_Load();
    window.showCentred();
    return app.exec();
}
