#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

class FileListView;

// Small look-ups that many GUI tests share.
namespace TestHelpers {

// The stored text of a settings key, or "<absent>" when it was never written.
QString stored(const char *key);

// The texts of the file list, first to last.
QStringList texts(const FileListView *list);

// The child control with this object name; the test program stops when there is none.
template<typename T>
T *control(QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

} // namespace TestHelpers
