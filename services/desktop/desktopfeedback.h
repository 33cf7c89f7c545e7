#pragma once

#include "services/conversion/conversionrun.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

// What the desktop shows of a long run outside the window: the progress on the program's task
// bar entry while it converts (the launcher-entry signal that docks and task managers follow),
// and a notification when a run ends while the user is elsewhere. Nothing is sent when there
// is no session bus; nothing ever waits on the bus.
class DesktopFeedback : public QObject
{
    Q_OBJECT

public:
    // The desktop entry that names the program to the task bar.
    static constexpr char DesktopEntry[] = "vitrello.desktop";

    explicit DesktopFeedback(const QDBusConnection &bus, QObject *parent = nullptr);

    // The share of the run done, 0 to 1; shown on the task bar entry. The entry is updated only
    // when the whole percentage changes.
    void showProgress(double done);
    // The run ended: the task bar entry drops the progress, and, unless the user is looking at
    // the window, a notification says "Done." (or "Stopped.") with the counts.
    void runEnded(const ConversionRun::Result &result, bool windowActive);

    // The notification's words for a run.
    static QString summary(const ConversionRun::Result &result);
    static QString body(const ConversionRun::Result &result);

private:
    void updateLauncherEntry(double progress, bool visible);

    QDBusConnection m_bus;
    int m_shownPercent = -1;
};
