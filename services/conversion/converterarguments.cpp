/*
 * Builds the converter's command, in which any relative input or output path gets "./" in front
 * while an empty or absolute path stays as it is; "-x.png" becomes "./-x.png", "/tmp/a.png" stays.
 */
#include "services/conversion/converterarguments.h"

namespace {

QString guardedPath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return QLatin1String("./") + path;
}

} // namespace

QStringList ConverterArguments(const QString &converter, const QString &input, const QString &colour,
                               const QString &output)
{
    return {converter,
            QStringLiteral("-define"),
            QStringLiteral("filename:literal=true"),
            guardedPath(input),
            QStringLiteral("-transparent"),
            colour,
            guardedPath(output)};
}
