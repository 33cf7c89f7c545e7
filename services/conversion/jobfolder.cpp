#include "services/conversion/jobfolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

JobFolder::JobFolder(const QString &path)
    : m_handle(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
    if (m_handle < 0)
        m_error = systemError();
}

JobFolder::~JobFolder()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

bool JobFolder::remove(const QString &name) const
{
    return m_handle >= 0 && ::unlinkat(m_handle, QFile::encodeName(name).constData(), 0) == 0;
}

qint64 JobFolder::size(const QString &name) const
{
    struct stat info;
    if (m_handle < 0 || ::fstatat(m_handle, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    return qint64(info.st_size);
}

bool JobFolder::moveTo(const QString &name, const QString &path)
{
    if (::renameat(m_handle, QFile::encodeName(name).constData(), AT_FDCWD, QFile::encodeName(path).constData())
        == 0)
        return true;
    m_error = systemError();
    return false;
}
