/*
 * Keeps a folder open as an O_PATH descriptor, with the device and inode it had when opened;
 * open() takes it by path, below() by name through a held parent, and is() tells whether a status
 * belongs to this folder.
 */
#include "services/conversion/heldfolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HeldFolder::HeldFolder(int descriptor)
    : m_descriptor(descriptor)
{
    struct stat info;
    // When fstat fails, device and inode keep their zero defaults, and is() compares against
    // those.
    if (::fstat(descriptor, &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

HeldFolder::~HeldFolder()
{
    ::close(m_descriptor);
}

std::shared_ptr<const HeldFolder> HeldFolder::held(int descriptor)
{
    // A failed open passes -1 here, so the caller gets null with that open's errno still set.
    if (descriptor < 0)
        return nullptr;
    return std::shared_ptr<const HeldFolder>(new HeldFolder(descriptor));
}

std::shared_ptr<const HeldFolder> HeldFolder::open(const QString &path)
{
    return held(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::shared_ptr<const HeldFolder> HeldFolder::below(const HeldFolder &parent, const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    // Neither call follows a link at name: a link there, even one that leads nowhere, is
    // "already there" to the first and "not a folder" to the second.
    if (::mkdirat(parent.m_descriptor, encoded.constData(), 0777) != 0 && errno != EEXIST)
        return nullptr;
    const int folder = ::openat(parent.m_descriptor, encoded.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        // Saved first because fstatat below may overwrite errno.
        const int error = errno;
        struct stat info;
        const bool link = ::fstatat(parent.m_descriptor, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                          && S_ISLNK(info.st_mode);
        // Every link at name gives ELOOP, whatever openat reported.
        errno = link ? ELOOP : error;
        return nullptr;
    }
    return held(folder);
}

bool HeldFolder::is(const struct stat &info) const
{
    return info.st_dev == m_device && info.st_ino == m_inode;
}
