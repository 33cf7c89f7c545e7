#pragma once

#include "core/busystate.h"
#include "core/userchoices.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/runprogress.h"
#include "services/filelist/filelistmodel.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What the conversion tests share: images drawn by ImageMagick, pixel checks, a run set up on
// its models, stand-in converters and environment changes that undo themselves. A run converts
// on the converter program that VITRELLO_CONVERTER names (ctest sets it to the one built).
namespace ConversionTestKit {

// ImageMagick's command-line program, which draws the test pictures and looks into results;
// empty when it is not installed.
QString imageMagick();

// Draws a 6 x 4 image filled with background and a 2 x 2 patch of patch at (1, 1), with
// ImageMagick, and saves it under any name (the format follows the extension of formatName,
// default: the name's own).
bool drawImage(const QString &path, const QString &background, const QString &patch = QStringLiteral("#123456"),
               const QString &formatName = QString());

// Empty when output is input (a drawing filled with the colour made transparent) with every
// pixel of that colour transparent and every other pixel unchanged and opaque; otherwise what
// is wrong.
QString transparencyFault(const QString &input, const QString &output);

// Empty when both images have the same size and the same pixels.
QString pixelDifference(const QString &first, const QString &second);

// A run's closing box without the paragraph that counts the converted files and says where
// they went; tests about what failed or was saved as PNG look at the rest.
QString withoutConvertedCount(const QString &box);
QStringList withoutConvertedCount(const QStringList &boxes);

// The names joined to the folder, in the same order.
QStringList withFolder(const QString &folder, const QStringList &names);

// The names in a folder (hidden ones too), sorted.
QStringList entries(const QString &folder);
QByteArray readBytes(const QString &path);
// Creates or replaces a file with these bytes; the test fails when it cannot.
void writeBytes(const QString &path, const QByteArray &bytes);

// Sets an environment variable (a null value removes it) and puts the old value back at the
// end of the scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_wasSet;
};

// True when no process has this number any more, not even one that waits to be reaped.
bool processGone(qint64 pid);

// A temporary output of a run as it was at work: the path the run gave for it (its hidden
// name, or for an unnamed one the place the system shows the program's open file at) and the
// file that path led to then (0 and 0 when it led nowhere).
struct HeldFile
{
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
};
QList<HeldFile> heldFiles(const QStringList &paths);
// Whether the path still leads to that same file.
bool stillReachable(const HeldFile &file);

// A shell script that stands in for the converter: runs use the scripted converter, which
// speaks the converter's protocol and runs the script for every file it is handed, as
//   script -define filename:literal=true /dev/fd/IN -transparent COLOUR /dev/fd/OUT REQUEST
// so $3 is the open input (`readlink -f -- "$3"` names the listed file), $5 the colour, $6
// the open temporary output and $7 the request's text, every line of it; $PPID is the converter.
// A first line "colour=#rrggbb" on the standard error of a script that ends with 0 is the colour
// found on the border. The script's exit code 0 means done (what
// it wrote to $6 is the result), 100 that the real conversion follows, 101 that the converter
// then works for ever without answering, any other a failure whose reason is the first line
// the script wrote to its standard error. The script runs in the environment a converter gets:
// only the converter's own variables.
class StandInConverter
{
public:
    StandInConverter(const Sandbox &sandbox, const QByteArray &script);

private:
    QString m_script;
    ScopedEnv m_converter;
};

// A stand-in script that converts every file for real at once, except the file of the given
// name: for that one it first runs the given shell commands (see Gate).
QByteArray beforeRealConversion(const QByteArray &name, const QByteArray &commands);

// Two named pipes by which a converter and the test meet while the run goes on: the converter
// writes a process number into one (its own, $PPID of the script) and, where it is to wait for
// the test, reads a line from the other. Both ends block until the other comes, so nobody polls.
class Gate
{
public:
    // The commands of a converter that says its number and waits until it is let go.
    static constexpr char Wait[] = "echo $PPID > @ready@\nread line < @go@";

    explicit Gate(const Sandbox &sandbox);

    // The commands with @ready@ and @go@ replaced by the pipes.
    QByteArray script(QByteArray commands) const;
    // Waits until the converter has said the process number.
    qint64 awaitConverter() const;
    // Lets the waiting converter go on.
    void release() const;

private:
    QString m_ready;
    QString m_go;
};

// A run stopped in the middle of a file: converters that have half-written their outputs wait
// for ever on two pictures, with an older result of the first beside them. Whoever stops the
// run (abandoning it, closing the window) must leave things as if the run had never been, and
// no converter behind.
class MidFileStop
{
public:
    // The run is stopped once this many converters work (1 or 2; the run must allow as many).
    explicit MidFileStop(const Sandbox &sandbox, int converters = 1);

    // The pictures to list, saved beside the originals.
    QStringList inputs() const;
    // Calls stop once, as soon as the converters work on their pictures.
    void stopWhenConverting(ConversionRun &run, std::function<void()> stop);
    // The converters are gone, and so are their temporary files; the pictures and the older
    // result are as they were, nothing else was written, and the boxes shown were these (none
    // unless told).
    void verify(const ConversionRun &run, const QStringList &messages, const QString &tempFolder,
                const QStringList &expectedMessages = QStringList()) const;

private:
    int m_converters;
    QString m_markers;
    QString m_in;
    StandInConverter m_converter;
    QFileSystemWatcher m_watcher;
    int m_stops = 0;
    int m_started = 0;
    QList<HeldFile> m_temporary;
};

// A run on the models the window would give it, with the choices restored as at start-up, in
// a sandbox with its own temporary folder, and with one converter at a time unless a test says
// otherwise.
class RunModels
{
public:
    explicit RunModels(const Sandbox &sandbox);
    ~RunModels();

    ScriptedDialogs dialogs;
    FileListModel files;
    UserChoices choices;
    BusyState busy;

private:
    RunProgress m_progress;
    QString m_temp;
    ScopedEnv m_tmpdir;

public:
    ConversionRun run;

    void addFiles(const QStringList &paths);
    void saveBesideOriginals();
    void saveInto(const QString &folder);
    // Chooses the colour by the label the colour box shows, or a "#rrggbb" as the custom colour.
    void chooseColour(const QString &label);
    // Starts the run and returns when it has ended (its "Done." box closed, or the run
    // abandoned), or at once when it did not start.
    void start();
    // What the progress bar would show.
    RunProgress &progress() { return m_progress; }
    // The boxes shown, each without its count of converted files (see withoutConvertedCount).
    QStringList messages() const;
    // The sandbox's temporary folder (TMPDIR during the test).
    QString tempFolder() const { return m_temp; }
};

} // namespace ConversionTestKit
