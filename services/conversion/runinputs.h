#pragma once

#include "core/paths.h"

#include <QSet>
#include <QString>
#include <QStringList>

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
    QSet<FileIdentity> m_files;
};
