#include "services/conversion/outputpath.h"

#include "core/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The position of the dot that starts the extension of the file name; -1 when it has none.
// A dot that opens the name (".hidden") starts no extension.
int extensionDotInName(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 1 ? dot : -1;
}

// The path with "_tr" put before the extension of its file name (or at the end of a name
// without one).
QString withTrMark(const QString &path)
{
    const QString name = GetFileNamePart(path);
    const int dot = extensionDotInName(name);
    if (dot < 0)
        return path + QLatin1String("_tr");
    QString marked = path;
    marked.insert(marked.size() - (name.size() - dot), QLatin1String("_tr"));
    return marked;
}

// The path with the extension of its file name replaced by "png".
QString withPngExtension(const QString &path)
{
    const QString name = GetFileNamePart(path);
    const int dot = extensionDotInName(name);
    QString renamed = path;
    renamed.chop(name.size() - dot - 1);
    return renamed + QLatin1String("png");
}

// The extension of the path's file name in lower case; empty when it has none.
QString extensionOf(const QString &path)
{
    const QString name = GetFileNamePart(path);
    const int dot = extensionDotInName(name);
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// True when the path is a plain file that begins as every JPEG does, as the converter
// recognises one. It is opened without waiting: a pipe of that name must not hold up the run.
bool startsAsJpeg(const QString &path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info;
    unsigned char head[3] = {};
    const bool jpeg = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && ::read(file, head, sizeof head) == 3
                      && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff;
    ::close(file);
    return jpeg;
}

// True when the format that a path's extension names cannot hold transparency.
bool holdsNoTransparency(const QString &path)
{
    static const QStringList jpegFamily = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                           QStringLiteral("jfif"), QStringLiteral("pjpeg")};
    return jpegFamily.contains(extensionOf(path));
}

// True when an extension names a format the converter writes; any other keeps the input's.
bool namesWrittenFormat(const QString &extension)
{
    // The coders that the converter's policy (resources/imagemagick/policy.xml) lets it write,
    // as the build read them from there.
    static const QStringList written =
        QString::fromLatin1(VITRELLO_WRITTEN_FORMATS).toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return written.contains(extension.toLower());
}

} // namespace

std::optional<QString> SubfolderBelow(const QString &file, const QString &addedThrough)
{
    const QString top = WithTrailingSlash(addedThrough);
    if (addedThrough.isEmpty() || !file.startsWith(top))
        return std::nullopt;
    const QString below = GetFolderPart(file.mid(top.size()));
    if (below.isEmpty())
        return QString();
    const QStringList names = below.chopped(1).split(QLatin1Char('/'));
    for (const QString &name : names) {
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return std::nullopt;
    }
    return below.chopped(1);
}

QString PlaceOf(const QString &path)
{
    const QString folder = GetFolderPart(path);
    const QString canonicalFolder = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return NormalizePath(path);
    return canonicalFolder + QLatin1Char('/') + GetFileNamePart(path);
}

OutputPath OutputPathFor(const QString &input, const Destination &destination, const SameFileTest &sameFile,
                         const TakenTest &isTaken)
{
    const QString name = GetFileNamePart(input);
    QString candidate;
    if (destination.intoFolder || !destination.besideInput) {
        candidate = destination.folder + QLatin1Char('/');
        if (!destination.subfolder.isEmpty())
            candidate += destination.subfolder + QLatin1Char('/');
        candidate += name;
    } else {
        // A bare relative name has no folder part: its output goes beside it all the same.
        const QString folder = GetFolderPart(input);
        candidate = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    }
    OutputPath output{NormalizePath(candidate)};
    QString &path = output.path;

    auto isInput = [&](const QString &candidatePath) {
        return candidatePath == NormalizePath(input) || (sameFile && sameFile(candidatePath, input))
               || (isTaken && isTaken(candidatePath));
    };
    bool marked = false;
    if (isInput(path)) {
        path = withTrMark(path);
        marked = true;
    }
    if (holdsNoTransparency(path)) {
        path = withPngExtension(path);
        output.savedAsPng = true;
    } else if (!namesWrittenFormat(extensionOf(path)) && startsAsJpeg(input)) {
        // The converter would keep the input's format, whatever the name.
        path += path.endsWith(QLatin1Char('.')) ? QLatin1String("png") : QLatin1String(".png");
        output.savedAsPng = true;
    }
    // The new name is checked as the first was: it may be another listed file.
    if (output.savedAsPng && !marked && isInput(path))
        path = withTrMark(path);
    if (isInput(path))
        path.clear();
    return output;
}
