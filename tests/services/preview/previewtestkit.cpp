/*
 * Helpers for the preview tests that draw test pictures and check results by running ImageMagick
 * as separate processes, so no check relies on Qt's decoders. Every call goes through
 * runImageMagick, which waits up to a minute and treats a timeout, a crash or a nonzero exit as
 * failure. imageMagickDifference first turns each picture's first frame into a 16-bit PNG with
 * decodeFirstFrame, inside a temporary folder, then compares the two with ImageMagick's compare.
 * The drawing helpers build one argument list and choose their options by the file's extension.
 */
#include "previewtestkit.h"

#include "conversiontestkit.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace PreviewTestKit {

bool runImageMagick(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.start(ConversionTestKit::imageMagick(), arguments);
    // A timeout, an abnormal exit and a nonzero exit code all fail alike, and the warning carries
    // whatever the program wrote to standard error; standard output is taken only after a success.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("ImageMagick failed on %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

bool drawLogo(const QString &path, const QString &background, const QString &shape, bool depth16)
{
    QStringList arguments = {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:") + background,
                             QStringLiteral("-fill"), shape, QStringLiteral("-draw"),
                             QStringLiteral("circle 32,24 32,6")};
    // 0.002% of 65535 is about 1.3, stored as 1, while 0.002% of 255 is about 0.005, which rounds
    // to 0; the region limits this to the left six columns, and PNG64 forces 16 bits for each of
    // red, green, blue and alpha.
    if (depth16)
        arguments << QStringLiteral("-region") << QStringLiteral("6x48+0+0") << QStringLiteral("-alpha")
                  << QStringLiteral("set") << QStringLiteral("-channel") << QStringLiteral("A") << QStringLiteral("-evaluate")
                  << QStringLiteral("set") << QStringLiteral("0.002%") << QStringLiteral("+channel") << QStringLiteral("+region")
                  << QStringLiteral("-depth") << QStringLiteral("16");
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only JPEG is given a quality; every other format is written with ImageMagick's defaults.
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        arguments << QStringLiteral("-quality") << QStringLiteral("85");
    arguments << (depth16 ? QStringLiteral("PNG64:") + path : path);
    return runImageMagick(arguments);
}

bool drawAnimation(const QString &path)
{
    const QStringList frame = {QStringLiteral("-size"), QStringLiteral("40x30"), QStringLiteral("xc:white"),
                               QStringLiteral("-fill"), QStringLiteral("red")};
    QStringList arguments = frame;
    arguments << QStringLiteral("-draw") << QStringLiteral("rectangle 4,4 12,12");
    // Each parenthesised group becomes a further image in the sequence, so the output holds three
    // frames: the base arguments make the first, and each group makes one more.
    arguments << QStringLiteral("(") << frame << QStringLiteral("-draw") << QStringLiteral("rectangle 14,4 22,12")
              << QStringLiteral(")");
    arguments << QStringLiteral("(") << frame << QStringLiteral("-draw") << QStringLiteral("rectangle 24,14 32,22")
              << QStringLiteral(")");
    arguments << QStringLiteral("-set") << QStringLiteral("delay") << QStringLiteral("20") << QStringLiteral("-loop")
              << QStringLiteral("0");
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("gif"))
        arguments << QStringLiteral("-layers") << QStringLiteral("optimize");
    else if (suffix == QLatin1String("webp")) // lossless, so white stays exactly white
        arguments << QStringLiteral("-define") << QStringLiteral("webp:lossless=true");
    arguments << path;
    return runImageMagick(arguments);
}

QPoint animationSquare(int frame)
{
    // Each rectangle spans nine pixels, for example 4 to 12, so its centre is 8; these centres
    // match the three rectangles drawn in drawAnimation.
    static const QPoint centres[] = {{8, 8}, {18, 8}, {28, 18}};
    return centres[frame];
}

qint64 transparentPixelCount(const QString &path)
{
    // Alpha 0 becomes white and every other alpha black; the mean of white is the share.
    QByteArray output;
    // The [0] suffix reads only the first frame. For example, a 40 x 30 frame with an opaque 9 x 9
    // square gives a mean of 1119/1200, and the format prints 1119.
    if (!runImageMagick({path + QLatin1String("[0]"), QStringLiteral("-coalesce"), QStringLiteral("-alpha"),
                         QStringLiteral("extract"), QStringLiteral("-threshold"), QStringLiteral("0"),
                         QStringLiteral("-negate"), QStringLiteral("-format"), QStringLiteral("%[fx:round(mean*w*h)]"),
                         QStringLiteral("info:")},
                        &output))
        return -1;
    bool ok = false;
    // Output that is not a whole number counts as unreadable, just like a failed run.
    const qint64 count = output.trimmed().toLongLong(&ok);
    return ok ? count : -1;
}

bool decodeFirstFrame(const QString &picture, const QString &png)
{
    // Coalesced: a later frame of an animation may store only a part of what it shows.
    return runImageMagick(
        {picture + QLatin1String("[0]"), QStringLiteral("-coalesce"), QStringLiteral("PNG64:") + png});
}

QString imageMagickDifference(const QString &first, const QString &second)
{
    // ImageMagick's own reader, not Qt's: the preview reads the converter's output with Qt, so
    // the check must not share Qt's faults.
    const QString compare = QStandardPaths::findExecutable(QStringLiteral("compare"));
    if (compare.isEmpty())
        return QStringLiteral("ImageMagick's compare is not installed");
    // The folder and both PNGs are removed when frames goes out of scope, on every return path
    // below.
    const QTemporaryDir frames;
    const QString firstFrame = frames.filePath(QStringLiteral("first.png"));
    const QString secondFrame = frames.filePath(QStringLiteral("second.png"));
    if (!decodeFirstFrame(first, firstFrame) || !decodeFirstFrame(second, secondFrame))
        return QStringLiteral("unreadable picture");
    QProcess process;
    process.start(compare, {QStringLiteral("-metric"), QStringLiteral("AE"), firstFrame, secondFrame,
                            QStringLiteral("null:")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("compare did not finish");
    // With the AE metric, compare exits with 0 when no pixels differ and prints the count of
    // differing pixels on standard error, which is why that stream is read here.
    if (process.exitCode() == 0)
        return QString();
    return QStringLiteral("%1 pixels differ").arg(QString::fromLocal8Bit(process.readAllStandardError().trimmed()));
}

} // namespace PreviewTestKit
