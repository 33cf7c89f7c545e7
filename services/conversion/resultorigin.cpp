/*
 * Builds a result's origin record as text, writes it as an extended attribute on the open output,
 * and later checks whether a folder entry carries exactly that record; the environment switch
 * turns both off.
 */
#include "services/conversion/resultorigin.h"

#include "protocol/request.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool attributesRefused()
{
    return qgetenv(ResultOrigin::NoAttributesVariable) == "1";
}

QByteArray timeText(const timespec &time)
{
    // Nanoseconds are padded to nine digits so the text reads as a decimal fraction: 12 seconds
    // and 5000 nanoseconds give "12.000005000".
    return QByteArray::number(qint64(time.tv_sec)) + '.'
           + QByteArray::number(qint64(time.tv_nsec)).rightJustified(9, '0');
}

} // namespace

ResultOrigin::ResultOrigin(const QString &input, const struct stat &info, const Request &request)
{
    m_record = QByteArray::fromStdString(request.encode());
    m_record += "inode=" + QByteArray::number(quint64(info.st_ino)) + '\n';
    m_record += "size=" + QByteArray::number(qint64(info.st_size)) + '\n';
    m_record += "modified=" + timeText(info.st_mtim) + '\n';
    m_record += "changed=" + timeText(info.st_ctim) + '\n';
    // Last, as it stands: a name may hold any byte but NUL, a line feed too.
    m_record += "input=" + QFile::encodeName(input);
}

bool ResultOrigin::writeOn(int file) const
{
    if (attributesRefused()) {
        errno = ENOTSUP;
        return false;
    }
    // Flags 0 create the attribute or replace one already there.
    return ::fsetxattr(file, AttributeName, m_record.constData(), size_t(m_record.size()), 0) == 0;
}

bool ResultOrigin::isCarriedBy(int folder, const QByteArray &name) const
{
    if (attributesRefused())
        return false;
    // O_NOFOLLOW makes a link fail to open and O_NONBLOCK keeps a pipe from blocking the open; a
    // failed open counts as not carried.
    const int file = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info;
    bool carried = false;
    if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // One byte more than the record: a longer value, which starts the same, does not pass.
        QByteArray value(m_record.size() + 1, Qt::Uninitialized);
        const ssize_t length = ::fgetxattr(file, AttributeName, value.data(), size_t(value.size()));
        carried = length == ssize_t(m_record.size()) && value.left(length) == m_record;
    }
    ::close(file);
    return carried;
}
