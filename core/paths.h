#pragma once

#include <QString>

#include <optional>
#include <utility>

// Small path routines. Paths are texts with "/" as the only separator; a backslash is an
// ordinary character. The text routines never touch the disk; the file-system routines
// never raise.

// The path up to and including its last "/"; empty when it holds none.
QString GetFolderPart(const QString &path);
// The text after the last "/"; the whole path without one; empty when it ends with "/".
QString GetFileNamePart(const QString &path);
// The path without the "/" it ends with, however many; the root stays "/". Folder choosers
// and drops may hand a folder either way, and the program stores and walks it without.
QString WithoutTrailingSlash(const QString &path);
// The path ending with exactly the one "/" it already has, or with one added.
QString WithTrailingSlash(const QString &path);
// Collapses pairs of "/" in one left-to-right pass (three become two); a path that begins
// with "/" keeps exactly one leading "/".
QString NormalizePath(const QString &path);

// The path with a leading "~" taken as the user's home folder, as a shell takes it: "~" alone
// is the home folder, "~/Pictures" a folder in it. Any other path, "~name" and "~~" included,
// comes back unchanged.
QString ExpandHome(const QString &path);

// True for an existing path that is not a folder (links followed).
bool IsExistingFile(const QString &path);
// True for an existing folder (links followed).
bool IsFolder(const QString &path);
// A file on disk as its device and inode, links followed; none when the path does not exist.
using FileIdentity = std::pair<quint64, quint64>;
std::optional<FileIdentity> IdentityOf(const QString &path);
// True when both paths exist and are one file on disk: the same device and inode, links
// followed. A link, a hard link or a ".." path to a file is the same file as the file itself.
bool IsSameFile(const QString &first, const QString &second);
// True when the status and change time of the path can be read.
bool PathExists(const QString &path);
