#include "services/conversion/jobfolder.h"

#include <QFile>
#include <QRandomGenerator>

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

int JobFolder::createUnique(const QString &prefix, const QString &suffix, QString &name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = prefix;
        for (int i = 0; i < 6; ++i)
            candidate += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        candidate += suffix;
        // 0666: the file-creation mask makes these the permissions of any new file.
        const int file = ::openat(m_handle, QFile::encodeName(candidate).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file >= 0) {
            name = candidate;
            return file;
        }
        if (errno != EEXIST)
            break;
    }
    m_error = systemError();
    return -1;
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
