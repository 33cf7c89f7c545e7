#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

// The files a run converts, known by identity (device and inode, links followed), so that no
// result of the run is ever written over one of them, whatever path leads to it.
class RunInputs
{
public:
    RunInputs() = default;
    // Paths that do not exist are left out: nothing can be written over them.
    explicit RunInputs(const QStringList &paths);

    // True when the path names one of the files (following links).
    bool contains(const QString &path) const;

private:
    QSet<std::pair<quint64, quint64>> m_files;
};
