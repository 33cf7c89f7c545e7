#include "services/conversion/runinputs.h"

#include <QFile>

#include <sys/stat.h>

namespace {

bool identityOf(const QString &path, std::pair<quint64, quint64> &identity)
{
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    identity = {quint64(info.st_dev), quint64(info.st_ino)};
    return true;
}

} // namespace

RunInputs::RunInputs(const QStringList &paths)
{
    m_files.reserve(paths.size());
    for (const QString &path : paths) {
        std::pair<quint64, quint64> identity;
        if (identityOf(path, identity))
            m_files.insert(identity);
    }
}

bool RunInputs::contains(const QString &path) const
{
    std::pair<quint64, quint64> identity;
    return !m_files.isEmpty() && identityOf(path, identity) && m_files.contains(identity);
}
