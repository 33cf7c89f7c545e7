#include "services/conversion/outputpath.h"

#include "core/paths.h"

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

} // namespace

bool HoldsNoTransparency(const QString &path)
{
    const QString name = GetFileNamePart(path);
    const int dot = extensionDotInName(name);
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1).toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")
           || extension == QLatin1String("jpe") || extension == QLatin1String("jfif");
}

QString OutputPathFor(const QString &input, const Destination &destination, const SameFileTest &sameFile,
                      const TakenTest &isTaken)
{
    const QString name = GetFileNamePart(input);
    QString candidate;
    if (destination.intoFolder || !destination.besideInput) {
        candidate = destination.folder + QLatin1Char('/') + name;
    } else {
        // A bare relative name has no folder part: its output goes beside it all the same.
        const QString folder = GetFolderPart(input);
        candidate = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    }
    QString output = NormalizePath(candidate);

    auto isInput = [&](const QString &path) {
        return path == NormalizePath(input) || (sameFile && sameFile(path, input)) || (isTaken && isTaken(path));
    };
    bool marked = false;
    if (isInput(output)) {
        output = withTrMark(output);
        marked = true;
    }
    if (HoldsNoTransparency(output)) {
        output = withPngExtension(output);
        // The new name is checked as the first was: it may be another listed file.
        if (!marked && isInput(output))
            output = withTrMark(output);
    }
    return isInput(output) ? QString() : output;
}
