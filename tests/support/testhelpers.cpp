/*
 * Provides settings look-ups, a listing of the sample files, and a scripted right-click.
 * chooseFromContextMenu relies on the menu's own event loop to run a zero-delay timer that plays
 * the user.
 */
#include "support/testhelpers.h"

#include "core/appinfo.h"
#include "core/settings.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace TestHelpers {

QString stored(const char *key)
{
    return Settings::ReadSetting(QLatin1String(key), QStringLiteral("<absent>"));
}

QStringList samplePaths()
{
    const QString folder = AppInfo::applicationFolder() + QLatin1String("/Samples");
    QStringList paths;
    // Lists files only, hidden and system entries included, and leaves folders out; the order is
    // whatever the iterator yields.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        paths.append(folder + QLatin1Char('/') + it.fileName());
    }
    return paths;
}

bool chooseFromContextMenu(QWidget *widget, const QPoint &at, const char *action)
{
    bool chosen = false;
    // The menu runs its own event loop; this is the user inside it.
    QTimer user;
    user.setSingleShot(true);
    // Fires only once an event loop runs, which the menu's exec provides while the context-menu
    // event below is still being handled. With no popup open, it does nothing.
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *wanted = action ? menu->findChild<QAction *>(QLatin1String(action)) : nullptr;
        // Return on the active action triggers it and closes the menu. Escape closes the menu
        // without a choice, leaving chosen false.
        if (wanted && wanted->isEnabled()) {
            menu->setActiveAction(wanted);
            QTest::keyClick(menu, Qt::Key_Return);
            chosen = true;
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    user.start(0);
    const QPoint global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, global);
    QApplication::sendEvent(widget, &request);
    return chosen;
}

} // namespace TestHelpers
