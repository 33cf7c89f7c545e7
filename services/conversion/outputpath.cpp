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

} // namespace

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
    if (!isInput(output))
        return output;

    const int dot = extensionDotInName(name);
    if (dot >= 0) {
        const QString extension = name.mid(dot + 1);
        output.chop(name.size() - dot);
        output += QLatin1String("_tr.") + extension;
    } else {
        output += QLatin1String("_tr");
    }
    return isInput(output) ? QString() : output;
}
