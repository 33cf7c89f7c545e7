#include "services/desktop/desktopfeedback.h"

#include "core/appinfo.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace {

constexpr char NotificationsService[] = "org.freedesktop.Notifications";
constexpr char NotificationsPath[] = "/org/freedesktop/Notifications";
constexpr char LauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";
constexpr char LauncherEntryPath[] = "/org/kestrova/Vitrello/LauncherEntry";
// How long a notification stays, in milliseconds; -1 lets the notification server decide.
constexpr int ServerDecides = -1;

QString applicationUri()
{
    return QStringLiteral("application://") + QLatin1String(DesktopFeedback::DesktopEntry);
}

} // namespace

DesktopFeedback::DesktopFeedback(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

void DesktopFeedback::showProgress(double done)
{
    const int percent = qBound(0, int(done * 100), 100);
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    updateLauncherEntry(percent / 100.0, true);
}

void DesktopFeedback::runEnded(const ConversionRun::Result &result, bool windowActive)
{
    m_shownPercent = -1;
    updateLauncherEntry(0, false);
    if (windowActive || !m_bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QLatin1String(NotificationsService), QLatin1String(NotificationsPath), QLatin1String(NotificationsService),
        QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("vitrello")},
        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(result.failed.isEmpty() ? 1 : 2)},
    };
    notify << AppInfo::applicationTitle() << uint(0) << QStringLiteral("vitrello") << summary(result)
           << body(result) << QStringList() << hints << ServerDecides;
    // Sent without waiting for the answer: a desktop without a notification server, or a hung
    // one, must not hold up the window.
    m_bus.send(notify);
}

QString DesktopFeedback::summary(const ConversionRun::Result &result)
{
    return result.stopped ? tr("Stopped.") : tr("Done.");
}

QString DesktopFeedback::body(const ConversionRun::Result &result)
{
    const int converted = int(result.converted.size());
    QString text = tr("%n file(s) converted", nullptr, converted);
    const int failed = int(result.failed.size());
    if (failed > 0)
        text += QLatin1String(", ") + tr("%n file(s) failed", nullptr, failed);
    const int leftAlone = result.stopped ? result.leftAlone() : 0;
    if (leftAlone > 0)
        text += QLatin1String(", ") + tr("%n file(s) left alone", nullptr, leftAlone);
    return text + QLatin1Char('.');
}

void DesktopFeedback::updateLauncherEntry(double progress, bool visible)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(QLatin1String(LauncherEntryPath),
                                                     QLatin1String(LauncherEntryInterface), QStringLiteral("Update"));
    const QVariantMap properties{
        {QStringLiteral("progress"), progress},
        {QStringLiteral("progress-visible"), visible},
    };
    update << applicationUri() << properties;
    m_bus.send(update);
}

// The meta-object code goes with this file rather than with the rest of the services', so that
// a program without a window (the command line) links none of Qt's D-Bus.
#include "moc_desktopfeedback.cpp"
