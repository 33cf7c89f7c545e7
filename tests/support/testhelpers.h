#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QPoint;
class QWidget;

// Small look-ups that many GUI tests share.
namespace TestHelpers {

// The stored text of a settings key, or "<absent>" when it was never written.
QString stored(const char *key);

// The full paths of the files in the program's sample folder, in the order the directory
// lists them.
QStringList samplePaths();

// Right-clicks a point of a widget as the system does it: the press, then the request for a
// context menu (the release goes to the menu). In the menu that opens, chooses the action of
// this object name with the keyboard, or closes the menu with Escape when the name is empty or
// the action is disabled. False when no menu opened or nothing was chosen.
bool chooseFromContextMenu(QWidget *widget, const QPoint &at, const char *action);

// The child control with this object name; the test program stops when there is none.
template<typename T>
T *control(QObject &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

} // namespace TestHelpers
