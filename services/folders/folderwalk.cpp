#include "services/folders/folderwalk.h"

#include "core/paths.h"
#include "core/steperror.h"
#include "services/conversion/bytenames.h"
#include "services/folders/walkcontext.h"
#include "services/folders/wildcardmatcher.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// The system's limits: a path must fit in PATH_MAX bytes with its terminating NUL, a name in
// NAME_MAX bytes.
constexpr qsizetype kMaxPathBytes = 4096;
constexpr qsizetype kMaxNameBytes = 255;

// Decodes a file-system name as UTF-8; *decoded tells whether it is valid UTF-8 (overlong
// forms, surrogates and bytes cut short are not). A byte order mark at the start is part of
// the name.
QString decodeName(QByteArrayView name, bool *decoded)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(name);
    *decoded = !decoder.hasError();
    return text;
}

// Control characters: below U+0020, and U+007F to U+009F.
bool hasControlChars(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            return true;
    return false;
}

// The name of a directory entry as the walk hands it over: false when it is left out. A name
// that is not UTF-8 text, or that holds control characters, is carried exactly (see
// ByteNames) when every file is accounted for, and left out otherwise. *text is the name as
// a pattern is matched against: bytes that are not UTF-8 stand there as U+FFFD, since a
// regular expression takes only whole characters.
bool walkedName(QByteArrayView raw, bool accountForEveryFile, bool controlCharsAllowed, QString *name,
                QString *text)
{
    bool decoded = false;
    *text = decodeName(raw, &decoded);
    *name = *text;
    if (!decoded) {
        if (!accountForEveryFile)
            return false;
        *name = ByteNames::decode(raw.toByteArray());
    }
    return controlCharsAllowed || accountForEveryFile || !hasControlChars(*text);
}

// Whether a path, which may hold bytes that are not UTF-8, is a folder now.
bool isFolder(const QString &path)
{
    struct stat info;
    return ::stat(ByteNames::encode(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString tooLong()
{
    return QCoreApplication::translate("AddFolder", "path too long");
}

QString unreadable(int error)
{
    return QCoreApplication::translate("AddFolder", "this folder cannot be read: %1")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

// Folders are read with readdir itself rather than QDirIterator: the walk needs each name's
// raw bytes (to carry or leave out names that are not UTF-8), the folder's descriptor (kernel file
// systems, links back up) and the kind the listing reports for each entry, which spares a
// look-up per file and keeps the 100,000-file walk of bench/walk_bench.sh within 5x `find`.
class DirHandle
{
public:
    explicit DirHandle(const QByteArray &path) : m_dir(::opendir(path.constData())) {}
    ~DirHandle()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    DirHandle(const DirHandle &) = delete;
    DirHandle &operator=(const DirHandle &) = delete;

    DIR *get() const { return m_dir; }

private:
    DIR *m_dir;
};

// The kernel's own file systems (/proc, /sys and the like) hold no files of the user, and
// their links lead from one part to another so widely that a walk through them would not end
// in any reasonable time. Their folders are not searched for sub-folders.
bool isKernelFileSystem(int dirFd)
{
    struct statfs info;
    if (::fstatfs(dirFd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
        return true;
    default:
        return false;
    }
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Whether a directory entry is a folder, following a link to see what it points at. For a
// link, *target receives the folder it leads to.
bool isSubFolder(int dirFd, const dirent *entry, bool *isLink, struct stat *target)
{
    *isLink = false;
    switch (entry->d_type) {
    case DT_DIR:
        return true;
    case DT_LNK:
        *isLink = true;
        return ::fstatat(dirFd, entry->d_name, target, 0) == 0 && S_ISDIR(target->st_mode);
    case DT_UNKNOWN: {
        // Some file systems do not say; ask them.
        struct stat own;
        if (::fstatat(dirFd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISDIR(own.st_mode))
            return true;
        if (!S_ISLNK(own.st_mode))
            return false;
        *isLink = true;
        return ::fstatat(dirFd, entry->d_name, target, 0) == 0 && S_ISDIR(target->st_mode);
    }
    default:
        return false;
    }
}

// True when the folder that a link points at is the folder holding the link or any folder
// above it on the path the walk came along. Walking such a link would reach the link again
// and again; two of them in one folder would make the list grow without end.
bool leadsBackUp(const QString &folder, const struct stat &target)
{
    QString path = folder;
    for (;;) {
        path = WithoutTrailingSlash(path);
        struct stat info;
        if (::stat(ByteNames::encode(path).constData(), &info) == 0 && info.st_dev == target.st_dev
            && info.st_ino == target.st_ino)
            return true;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (path == QLatin1String("/") || slash < 0)
            return false;
        path.truncate(slash == 0 ? 1 : slash);
    }
}

// Appends folder + name + "/" to found for every sub-folder that may be walked; nativeSize is
// the length in bytes of folder as the system takes it. Returns 0, or the error that ended the
// listing early.
int appendSubfoldersOf(DIR *dir, const QString &folder, qsizetype nativeSize, QStringList &found,
                       WalkContext &context)
{
    const int fd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            return errno;
        if (isDotOrDotDot(entry->d_name))
            continue;
        bool isLink = false;
        struct stat target;
        if (!isSubFolder(fd, entry, &isLink, &target))
            continue;
        const QByteArrayView raw(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        context.yield();
        if (context.stopped())
            return 0;
        QString name;
        QString text;
        if (raw.size() > kMaxNameBytes || !walkedName(raw, context.accountsForEveryFile(), false, &name, &text))
            continue;
        if (isLink && leadsBackUp(folder, target))
            continue;
        // The system names no folder by a path this long, nor anything in it.
        if (nativeSize + raw.size() + 1 >= kMaxPathBytes) {
            context.tell(folder + name, WalkContext::Untaken::Unreachable, tooLong());
            continue;
        }
        found.append(folder + name + QLatin1Char('/'));
    }
}

QString listingError(const QString &folder, int error)
{
    return QCoreApplication::translate("AddFolder", "The folder %1 cannot be listed: %2")
        .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

bool hasUnsafeChars(QByteArrayView name)
{
    bool decoded = false;
    const QString text = decodeName(name, &decoded);
    return !decoded || hasControlChars(text);
}

void collectSubfolders(QStringList &folders, bool recurse, WalkContext &context)
{
    QStringList found;

    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (context.stopped())
            return;
        const QString folder = folders.at(i);
        if (!isFolder(folder))
            continue;
        const QByteArray native = ByteNames::encode(folder);
        if (native.size() >= kMaxPathBytes)
            continue;
        const DirHandle dir(native);
        int failure = dir.get() ? 0 : errno;
        context.yield();
        if (context.stopped())
            return;
        // Hidden folders are walked like any other: the system has no attribute that keeps a
        // folder out of the walk. A folder of the kernel's own file systems stays, unlisted.
        if (dir.get() && !isKernelFileSystem(::dirfd(dir.get())))
            failure = appendSubfoldersOf(dir.get(), folder, native.size(), found, context);
        if (failure == EACCES || failure == ENOENT) {
            // Not readable, or gone since it was found: it is no longer part of the list. A
            // folder that is there but cannot be read holds files that are not handed over.
            if (failure == EACCES)
                context.tell(WithoutTrailingSlash(folder), WalkContext::Untaken::Unreachable, unreadable(failure));
            const qsizetype at = folders.indexOf(folder);
            if (at >= 0) {
                folders.removeAt(at);
                if (at <= i)
                    --i;
            }
        }
    }

    if (recurse && !found.isEmpty())
        collectSubfolders(found, true, context);

    // A folder found below is kept when it is still a folder now; a folder that a deeper level
    // dropped is missing from found already.
    for (const QString &entry : std::as_const(found)) {
        if (context.stopped())
            return;
        if (!isFolder(entry))
            continue;
        context.yield();
        folders.append(entry);
    }
}

namespace {

// The files of a folder as listFilesInFolder() gives them; with context, as
// listEveryFileInFolder() does. Returns 0, or the error that kept the folder from being listed.
int listFiles(const QString &folder, const QString &pattern, const WalkContext *context, QStringList &names)
{
    const QString path = WithTrailingSlash(folder);
    const QByteArray native = ByteNames::encode(path);
    const DirHandle dir(native);
    if (!dir.get())
        return errno;
    const int fd = ::dirfd(dir.get());
    const WildcardMatcher matcher(pattern);
    const bool accountForEveryFile = context != nullptr;

    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry)
            return errno;
        if (entry->d_type == DT_DIR)
            continue;
        const QByteArrayView raw(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        QString name;
        QString text;
        if (!walkedName(raw, accountForEveryFile, true, &name, &text) || !matcher.matches(text))
            continue;
        // Only existing files count: not folders, pipes, devices or links that lead nowhere.
        // The listing names most entries' kind itself, read at this very moment; a link, or
        // an entry of a kind the file system does not report, is looked up.
        if (entry->d_type != DT_REG) {
            struct stat info;
            if (::fstatat(fd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
                continue;
        }
        // Its path is too long for the system to name: found, but no path can hand it over.
        if (native.size() + raw.size() >= kMaxPathBytes) {
            if (context)
                context->tell(path + name, WalkContext::Untaken::Unreachable, tooLong());
            continue;
        }
        names.append(name);
    }
}

} // namespace

QStringList listFilesInFolder(const QString &folder, const QString &pattern)
{
    QStringList names;
    const int error = listFiles(folder, pattern, nullptr, names);
    if (error != 0)
        throw StepError(listingError(folder, error));
    return names;
}

QStringList listEveryFileInFolder(const QString &folder, const QString &pattern, const WalkContext &context)
{
    QStringList names;
    const int error = listFiles(folder, pattern, &context, names);
    if (error != 0) {
        context.tell(WithoutTrailingSlash(folder), WalkContext::Untaken::Unreachable, unreadable(error));
        return {};
    }
    return names;
}
