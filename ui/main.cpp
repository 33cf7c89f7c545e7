#include "core/translations.h"
#include "services/commandline/consolemain.h"
#include "services/commandline/consoletext.h"
#include "services/commandline/startoptions.h"
#include "services/commandline/stopsignals.h"
#include "services/instance/singleinstance.h"
#include "ui/form1.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt's own message for a missing display names plugins, and when the display is set but cannot
// be reached it aborts the program. Say instead what is wrong, what to do, and which of the
// given paths were not opened; the program then ends with 1.
void sayNoDisplay(const QString &reason, const QStringList &paths)
{
    QString text = QCoreApplication::translate("main", "vitrello: no display found (%1).\n"
                                                       "Start it from a desktop session, or on a machine without a "
                                                       "screen run it inside a\n"
                                                       "virtual X server:  xvfb-run -a vitrello\n"
                                                       "To convert without a window:  vitrello --convert "
                                                       "(--output DIR | --beside) PATH...\n")
                       .arg(ConsoleText::oneLine(reason));
    if (!paths.isEmpty()) {
        text += QCoreApplication::translate("main", "Not opened:\n");
        for (const QString &path : paths)
            text += QLatin1String("  ") + ConsoleText::quotedName(path) + QLatin1Char('\n');
    }
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Why no display can be reached, when that can be told before Qt tries; empty otherwise.
QString displayMissing()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return QString();
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    return QCoreApplication::translate("main", "neither DISPLAY nor WAYLAND_DISPLAY is set");
}

// While the application connects to the display, Qt's messages are held: a connection that
// fails ends in a fatal one, which is said in the program's own words instead; otherwise the
// held messages go on as usual.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> g_held;
QStringList g_paths;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_held.append({type, QByteArray(context.category), text});
        return;
    }
    // The first warning says what failed ("could not connect to display :99").
    QString reason = QCoreApplication::translate("main", "the display %1 cannot be reached")
                         .arg(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? qEnvironmentVariable("DISPLAY")
                                                                            : qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (!g_held.isEmpty())
        reason += QLatin1String(": ") + g_held.first().text;
    sayNoDisplay(reason, g_paths);
    std::_Exit(1); // half made, the application may not be taken down
}

void passHeldMessages()
{
    for (const HeldMessage &message : std::as_const(g_held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    g_held.clear();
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

// vitrello-window: the program vitrello hands a start with a window over to, with its command
// line unchanged.
int main(int argc, char *argv[])
{
    // Read before any application object exists: started by itself with --convert, --help or
    // --version, this program does what vitrello does, without a display. options.paths() are
    // the files and folders the window starts with.
    const StartOptions options(StartOptions::fromMain(argc, argv));
    if (options.mode() != StartOptions::Mode::Window)
        return ConsoleMain::exec(argc, argv, options);

    if (!displayMissing().isEmpty()) {
        // No window can open: an application without one says why, in the user's language.
        QCoreApplication console(argc, argv);
        Translations::install(QLocale::system());
        sayNoDisplay(displayMissing(), options.paths());
        return 1;
    }
    // Asked to end (kill, Ctrl+C, a closed session), the program ends as when the window closes:
    // a run stops its converters and removes what it made, and the one-window socket goes. That
    // holds from here on: a signal that comes before the application can take it waits, one
    // that comes while no event loop runs waits for the next loop, and the loop that takes it
    // ends at once with every loop under it (a box of the start-up runs a loop of its own).
    StopSignals::holdBack();
    g_paths = options.paths();
    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    passHeldMessages();
    StopSignals stopSignals;
    bool stopAsked = false;
    QObject::connect(&stopSignals, &StopSignals::received, &app, [&stopAsked] {
        stopAsked = true;
        QCoreApplication::exit(0);
    });
    Translations::install(QLocale::system());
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
    int code = 0;
    if (!stopAsked) {
        window.showCentred();
        // Added from within the event loop, as a drop is, so that closing the window during a
        // long folder walk ends the program.
        if (!paths.isEmpty())
            QMetaObject::invokeMethod(&window, [&window, paths] { window.addPaths(paths); }, Qt::QueuedConnection);
        code = app.exec();
    }
    // Asked to end: the boxes that were open answered as their Cancel does, and the window
    // closes as when the user closes it.
    if (stopAsked)
        window.close();
    return code;
}
