#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class WalkContext;

// Extends a folder list, whose entries each end with "/", with the folders below them: one
// level when recurse is false, all levels when it is true. The result is breadth first: the
// entries given, then every folder one level below them (parents in list order, each
// parent's sub-folders in directory order), then the next level, and so on. A folder whose
// content cannot be read (permission denied) or that has vanished is taken out of the list;
// any other listing failure leaves it in, unlisted. Sub-folders are left out with everything
// below them when their path is too long for the system to name anything in them, and so are
// links that lead back to a folder on their own path, which would make the walk go round
// without end. Unless the context accounts for every file, so are sub-folders whose name
// cannot be shown safely (see hasUnsafeChars); when it does, such names are carried exactly
// (see ByteNames), and every unreadable folder and every folder too deep is told to it as
// unreachable. Folders of the kernel's own file systems (/proc, /sys and the like) stay in
// the list but are not searched. Lets window events through as it goes; ends early, with a
// partial list, once the context is stopped.
void collectSubfolders(QStringList &folders, bool recurse, WalkContext &context);

// The names (without folder) of the files in one folder that match a wildcard pattern such
// as "*.*" or "*.png" (see WildcardMatcher), hidden files included, folders excluded, in
// directory-listing order. Only existing regular files count (links followed), and only those
// whose path the system can name. A name that is not valid UTF-8 is left out: it could not be
// turned back into the same path. Throws StepError when the folder cannot be listed.
QStringList listFilesInFolder(const QString &folder, const QString &pattern);
// The same for a walk that accounts for every file: names that are not UTF-8 text are carried
// (see ByteNames), a file whose path is too long and a folder that cannot be listed are told
// to the context as unreachable (the folder gives no names then).
QStringList listEveryFileInFolder(const QString &folder, const QString &pattern, const WalkContext &context);

// True for a file-system name (its raw bytes) that is not valid UTF-8 or that holds a control
// character: below U+0020, or U+007F to U+009F. Such a name cannot be shown or typed back
// faithfully. "?", the euro sign, dashes, quotes and every non-Latin letter are fine.
bool hasUnsafeChars(QByteArrayView name);
