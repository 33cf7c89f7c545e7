/*
 * The text routines split and clean "/"-separated paths without touching the disk. The file-system
 * queries all go through statPath(), which refuses an empty path before calling stat(). Because
 * stat() follows links, every query answers for a link's target, and identity is that target's
 * device and inode pair.
 */
#include "core/paths.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Copies each character and skips the second of a "//" pair, so "a///b" and "a////b" both become
// "a//b".
QString collapsePairs(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const QChar slash(QLatin1Char('/'));
    for (int i = 0; i < text.size(); ++i) {
        result.append(text.at(i));
        if (text.at(i) == slash && i + 1 < text.size() && text.at(i + 1) == slash)
            ++i; // the pair becomes one; the scan goes on after the pair
    }
    return result;
}

bool statPath(const QString &path, struct stat &info)
{
    if (path.isEmpty())
        return false;
    // encodeName() gives the bytes the file system expects for the path.
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &info) == 0;
}

} // namespace

QString GetFolderPart(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // Keeps the slash: "/home/a.png" gives "/home/".
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString GetFileNamePart(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString WithoutTrailingSlash(const QString &path)
{
    QString trimmed = path;
    // The size check keeps the root, so "///" becomes "/".
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}

QString WithTrailingSlash(const QString &path)
{
    // An empty path becomes "/".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ExpandHome(const QString &path)
{
    const QChar tilde(QLatin1Char('~'));
    if (path == tilde)
        return QDir::homePath();
    // Only "~/" expands; "~name" is left as it is.
    if (path.startsWith(tilde + QLatin1Char('/')))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString NormalizePath(const QString &path)
{
    // Most paths hold no doubled "/" at all; they come back as they are, without a copy.
    if (!path.contains(QLatin1String("//")))
        return path;
    // Leading slashes are skipped before collapsing, so "///a//b" gives "/a/b", and "a//b" gives
    // "a/b".
    if (!path.startsWith(QLatin1Char('/')))
        return collapsePairs(path);
    int first = 0;
    while (first < path.size() && path.at(first) == QLatin1Char('/'))
        ++first;
    return QLatin1Char('/') + collapsePairs(path.mid(first));
}

bool IsExistingFile(const QString &path)
{
    struct stat info;
    // A path stat() cannot read, such as a broken link, is neither a file nor a folder.
    return statPath(path, info) && !S_ISDIR(info.st_mode);
}

bool IsFolder(const QString &path)
{
    struct stat info;
    return statPath(path, info) && S_ISDIR(info.st_mode);
}

std::optional<FileIdentity> IdentityOf(const QString &path)
{
    struct stat info;
    if (!statPath(path, info))
        return std::nullopt;
    // Widened to quint64 so the identity has one type whatever widths the platform gives st_dev
    // and st_ino.
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

bool IsSameFile(const QString &first, const QString &second)
{
    const std::optional<FileIdentity> a = IdentityOf(first);
    // Checking a first keeps two missing paths from comparing equal as two empty optionals.
    return a && a == IdentityOf(second);
}

bool PathExists(const QString &path)
{
    struct stat info;
    return statPath(path, info);
}
