#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class MagickSession;
class RequestHandler;
struct Recipe;

// What the converter's tests share: ImageMagick's command-line program as the judge of the
// conversions, pictures drawn with it, and requests handed to a converter in this process.
namespace ConverterTestKit {

// The command-line converter, looked up once, before any test could change the PATH.
QString commandLineConverter();
// Runs the command-line converter; false (with a warning) when it fails. Its standard output
// goes to output when given.
bool runConverter(const QStringList &arguments, QByteArray *output = nullptr);
// What the command-line converter prints on its standard error when it reads the file: its
// warnings and errors, each with its place ("@ warning/..." or "@ error/...").
QByteArray complaints(const QString &file);
// Every pixel of every frame, 16 bits per channel, red, green, blue and alpha.
QByteArray pixels(const QString &file);
// Format, size and whether it has alpha, of every frame, a line each ("PNG 48x32 True").
QByteArray frames(const QString &file);
// Every frame of an animation as it shows while the animation plays, each put together with
// what its disposal leaves of the frames before: 16 bits per channel, red, green, blue and
// alpha. A transparent pixel's colour, which nothing shows, is zero.
QByteArray shownPixels(const QString &file);
// The same, as Qt's reader shows the frames of a GIF: it fills what a frame without a
// transparent colour clears with the GIF's background colour, where ImageMagick clears to
// transparent.
QByteArray qtShownPixels(const QString &file);
// Format and size of every frame as it shows, a line each ("GIF 48x32").
QByteArray shownFrames(const QString &file);
// How an animation plays: every frame's delay and loop count ("Delay: 20x100", "Iterations: 3").
QByteArray playback(const QString &file);

// This process's ImageMagick, set up as the converter program sets it up.
const MagickSession &session();

// A request's text, as the program sends it: the plain key, or the recipe with its choices.
QByteArray request(const QByteArray &colour, double tolerance, const QByteArray &extension);
QByteArray request(const Recipe &recipe, const QByteArray &extension);
// Hands the file input over to the handler, with output (made or emptied) as the output file,
// and returns the reply's entries: the first line under the empty key, then key=value lines.
QMap<QByteArray, QByteArray> convert(RequestHandler &handler, const QString &input, const QString &output,
                                     const QByteArray &colour = "white", double tolerance = 0,
                                     const QByteArray &extension = QByteArray());
QMap<QByteArray, QByteArray> convert(RequestHandler &handler, const QString &input, const QString &output,
                                     const Recipe &recipe, const QByteArray &extension);
QMap<QByteArray, QByteArray> replyEntries(const QByteArray &text);

} // namespace ConverterTestKit
