#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Small look-ups that many GUI tests share.
namespace TestHelpers {

// The stored text of a settings key, or "<absent>" when it was never written.
QString stored(const char *key);

// The full paths of the files in the program's sample folder, in the order the directory
// lists them.
QStringList samplePaths();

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
