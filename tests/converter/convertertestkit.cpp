/*
 * Helpers for the converter's tests, along two paths. One runs ImageMagick's command-line convert
 * through QProcess and returns what it prints. The other hands a request to a RequestHandler in
 * this process. Every command-line helper but complaints goes through runConverter, so a failed or
 * hung run gives a warning and an empty dump or text instead of stopping the test. Requests are
 * built from a Recipe, encoded to text and decoded again before the handler sees them, and
 * replyEntries splits the handler's encoded reply into a map.
 */
#include "convertertestkit.h"

#include "protocol/recipe.h"
#include "converter/magicksession.h"
#include "protocol/reply.h"
#include "protocol/request.h"
#include "converter/requesthandler.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRgba64>
#include <QtEndian>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace ConverterTestKit {

QString commandLineConverter()
{
    // Found on the first call only: later calls return the same path even if the PATH has since
    // changed, and an empty string when no convert is found.
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("convert"));
    return program;
}

bool runConverter(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.start(commandLineConverter(), arguments);
    // A run counts as failed if it has not finished within 60 seconds, crashed or exits non-zero;
    // output is then left untouched.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("convert %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

QByteArray complaints(const QString &file)
{
    QProcess process;
    // The null: output throws the picture away, so only the reading is done, and the exit status
    // is not looked at.
    process.start(commandLineConverter(), {file, QStringLiteral("null:")});
    process.waitForFinished(60000);
    return process.readAllStandardError();
}

QByteArray pixels(const QString &file)
{
    QByteArray dump;
    runConverter({file, QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("rgba:-")}, &dump);
    return dump;
}

QByteArray frames(const QString &file)
{
    QByteArray text;
    runConverter({file, QStringLiteral("-format"), QStringLiteral("%m %wx%h %A\\n"), QStringLiteral("info:")}, &text);
    return text;
}

QByteArray shownPixels(const QString &file)
{
    QByteArray dump;
    runConverter({file, QStringLiteral("-coalesce"), QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("rgba:-")},
                 &dump);
    // Each pixel takes 8 bytes, with alpha in bytes 6 and 7. When both are zero the 6 colour bytes
    // are zeroed: the pixel at offset 16 is cleared when bytes 22 and 23 are 0. A trailing partial
    // pixel is left alone.
    for (int pixel = 0; pixel + 8 <= dump.size(); pixel += 8) {
        if (dump.at(pixel + 6) == 0 && dump.at(pixel + 7) == 0)
            dump.replace(pixel, 6, QByteArray(6, '\0'));
    }
    return dump;
}

QByteArray qtShownPixels(const QString &file)
{
    QImageReader reader(file);
    QByteArray dump;
    for (int frame = 0; frame < reader.imageCount(); ++frame) {
        const QImage shown = reader.read().convertToFormat(QImage::Format_RGBA64);
        for (int y = 0; y < shown.height(); ++y) {
            const auto *pixel = reinterpret_cast<const QRgba64 *>(shown.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x, ++pixel) {
                // Each channel is written little-endian whatever the host, and a fully transparent
                // pixel becomes four zeros, like the zeroed colour of shownPixels.
                const bool transparent = pixel->isTransparent();
                for (const quint16 channel : {pixel->red(), pixel->green(), pixel->blue(), pixel->alpha()}) {
                    const quint16 value = qToLittleEndian(transparent ? quint16(0) : channel);
                    dump.append(reinterpret_cast<const char *>(&value), sizeof value);
                }
            }
        }
    }
    return dump;
}

QByteArray shownFrames(const QString &file)
{
    QByteArray text;
    runConverter({file, QStringLiteral("-coalesce"), QStringLiteral("-format"), QStringLiteral("%m %wx%h\\n"),
                  QStringLiteral("info:")},
                 &text);
    return text;
}

QByteArray playback(const QString &file)
{
    QByteArray text;
    runConverter({file, QStringLiteral("-verbose"), QStringLiteral("info:")}, &text);
    QByteArray timing;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray entry = line.trimmed();
        // Only trimmed lines starting with Delay: or Iterations: are kept, each ending in a
        // newline.
        if (entry.startsWith("Delay:") || entry.startsWith("Iterations:"))
            timing += entry + '\n';
    }
    return timing;
}

const MagickSession &session()
{
    static const MagickSession instance;
    return instance;
}

QByteArray request(const QByteArray &colour, double tolerance, const QByteArray &extension)
{
    Recipe recipe;
    recipe.colour = colour.toStdString();
    recipe.tolerance = tolerance;
    return request(recipe, extension);
}

QByteArray request(const Recipe &recipe, const QByteArray &extension)
{
    Request request;
    request.recipe = recipe;
    request.extension = extension.toStdString();
    return QByteArray::fromStdString(request.encode());
}

QMap<QByteArray, QByteArray> convert(RequestHandler &handler, const QString &input, const QString &output,
                                     const QByteArray &colour, double tolerance, const QByteArray &extension)
{
    Recipe recipe;
    recipe.colour = colour.toStdString();
    recipe.tolerance = tolerance;
    return convert(handler, input, output, recipe, extension);
}

QMap<QByteArray, QByteArray> convert(RequestHandler &handler, const QString &input, const QString &output,
                                     const Recipe &recipe, const QByteArray &extension)
{
    const QByteArray text = request(recipe, extension);
    std::string problem;
    // The round trip gives the handler what the program's text decodes to; a request that does not
    // decode yields an empty map.
    const std::optional<Request> parsed = Request::decode(std::string_view(text.constData(), std::size_t(text.size())), problem);
    if (!parsed) {
        qWarning("the test's request is bad: %s", problem.c_str());
        return {};
    }
    const int in = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string reply = handler.handle(*parsed, in, out).encode();
    ::close(in);
    ::close(out);
    return replyEntries(QByteArray::fromStdString(reply));
}

QMap<QByteArray, QByteArray> replyEntries(const QByteArray &text)
{
    QMap<QByteArray, QByteArray> entries;
    const QList<QByteArray> lines = text.split('\n');
    // A later line counts only when its first '=' comes after its first character, and a repeated
    // key keeps its last value. "done\ncolour=#ffffff\n" gives {"": "done", "colour": "#ffffff"},
    // and the trailing empty line is dropped.
    entries.insert(QByteArray(), lines.value(0));
    for (const QByteArray &line : lines.mid(1)) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            entries.insert(line.left(equals), line.mid(equals + 1));
    }
    return entries;
}

} // namespace ConverterTestKit
