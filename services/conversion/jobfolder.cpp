#include "services/conversion/jobfolder.h"

#include "core/paths.h"
#include "services/conversion/heldfolder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char Prefix[] = ".vitrello-";
const int RandomLetters = 6;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A hidden name of ours: the prefix, random letters and digits, the suffix.
QString randomName(const QString &suffix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = QLatin1String(Prefix);
    for (int i = 0; i < RandomLetters; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name + suffix;
}

bool isOurName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.vitrello-[A-Za-z0-9]{%1}(\\.[A-Za-z0-9]+)?$")
                                                .arg(RandomLetters));
    return pattern.match(name).hasMatch();
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in the folder is the open file itself.
bool namesFile(int folder, const QByteArray &name, int file)
{
    struct stat named;
    struct stat open;
    return ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(file, &open) == 0
        && sameFile(named, open);
}

bool namedOutputsOnly()
{
    return qgetenv(JobFolder::NamedOutputVariable) == "1";
}

} // namespace

JobFolder::JobFolder(std::shared_ptr<const HeldFolder> folder, const QString &result)
    : m_folder(std::move(folder))
    , m_handle(m_folder->descriptor())
    , m_path(GetFolderPart(result))
    , m_name(QFile::encodeName(GetFileNamePart(result)))
{
}

JobFolder::~JobFolder()
{
    if (m_output >= 0) {
        if (!m_outputName.isEmpty())
            ::unlinkat(m_handle, QFile::encodeName(m_outputName).constData(), 0);
        ::close(m_output);
    }
}

void JobFolder::removeLeftovers() const
{
    // The held folder is only a place; its entries are read through a handle of its own.
    const int listing = ::openat(m_handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!folder) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (!isOurName(QFile::decodeName(name)))
            continue;
        // Opened without following a link and without waiting on a pipe; only a regular file
        // whose lock nobody holds is a leftover. A conversion at work, of this program or of
        // another Vitrello, holds the lock of its output until the output is in place. Read
        // and write: network file systems lock only files open for writing; the output of a
        // read-only original cannot be opened so, and is locked for reading.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int file = ::openat(m_handle, name.constData(), O_RDWR | flags);
        if (file < 0 && errno == EACCES)
            file = ::openat(m_handle, name.constData(), O_RDONLY | flags);
        if (file < 0)
            continue;
        struct stat info;
        if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0
            && namesFile(m_handle, name, file))
            ::unlinkat(m_handle, name.constData(), 0);
        ::close(file);
    }
    ::closedir(folder);
}

bool JobFolder::createOutput(const QString &suffix, mode_t original)
{
    // 0666: the file-creation mask makes these the permissions of any new file; less what the
    // original lacks, nobody may read the result, or the output while it is written (a named
    // one can be opened by others), who may not read the original. Read and write: some
    // writers read back what they wrote.
    const mode_t mode = 0666 & original;
    if (!namedOutputsOnly()) {
        m_output = ::openat(m_handle, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (m_output >= 0) {
            ::flock(m_output, LOCK_EX | LOCK_NB); // named later, it stays ours until in place
            return true;
        }
        // Not every file system makes files without a name; any other refusal is the folder's.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            m_error = systemError();
            return false;
        }
    }
    m_output = createNamed(suffix, mode, m_outputName);
    return m_output >= 0;
}

// A new hidden file of ours, locked. A later run that clears leftovers at the same moment may
// take the lock of the new file before us and remove it: then another name is tried.
int JobFolder::createNamed(const QString &suffix, mode_t mode, QString &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = randomName(suffix);
        const QByteArray encoded = QFile::encodeName(candidate);
        const int file =
            ::openat(m_handle, encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const bool locked = ::flock(file, LOCK_EX | LOCK_NB) == 0;
        if ((locked || errno != EWOULDBLOCK) && namesFile(m_handle, encoded, file)) {
            name = candidate;
            return file;
        }
        ::close(file);
    }
    m_error = systemError();
    return -1;
}

QString JobFolder::outputPath() const
{
    if (m_output < 0)
        return QString();
    if (!m_outputName.isEmpty())
        return m_path + m_outputName;
    return QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(m_output);
}

qint64 JobFolder::outputSize() const
{
    struct stat info;
    if (m_output < 0 || ::fstat(m_output, &info) != 0)
        return -1;
    return qint64(info.st_size);
}

// Gives the unnamed output a hidden name of ours, through the place the system shows it at.
bool JobFolder::nameUnnamed(QString &name)
{
    const QByteArray shown = QFile::encodeName(outputPath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = randomName(QString());
        const QByteArray encoded = QFile::encodeName(candidate);
        // Without /proc the file itself is linked, which the system allows only to some.
        if (::linkat(AT_FDCWD, shown.constData(), m_handle, encoded.constData(), AT_SYMLINK_FOLLOW) == 0
            || (errno == ENOENT && ::linkat(m_output, "", m_handle, encoded.constData(), AT_EMPTY_PATH) == 0)) {
            name = candidate;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    m_error = systemError();
    return false;
}

// Takes from the output the permissions that the file it is to replace lacks. Only a plain file
// counts: a link at the name is not the user's result, and what it leads to is not looked at.
bool JobFolder::keepNarrowedPermissions()
{
    struct stat replaced;
    struct stat output;
    if (::fstatat(m_handle, m_name.constData(), &replaced, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(replaced.st_mode))
        return true;
    if (::fstat(m_output, &output) != 0) {
        m_error = systemError();
        return false;
    }
    const mode_t kept = output.st_mode & replaced.st_mode & 07777;
    if (kept != (output.st_mode & 07777) && ::fchmod(m_output, kept) != 0) {
        m_error = systemError();
        return false;
    }
    return true;
}

bool JobFolder::putInPlace()
{
    // A result that already stands there is replaced by a rename, which never leaves the place
    // empty or half written; a name of our own comes first, because a file without a name can
    // only be linked to a free one. Both name and rename go through the held folder only.
    if (!keepNarrowedPermissions())
        return false;
    if (m_outputName.isEmpty() && !nameUnnamed(m_outputName))
        return false;
    if (::renameat(m_handle, QFile::encodeName(m_outputName).constData(), m_handle, m_name.constData()) != 0) {
        m_error = systemError();
        return false;
    }
    m_outputName.clear();
    ::close(m_output);
    m_output = -1;
    return true;
}
