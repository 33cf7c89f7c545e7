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
#include <QString>
#include <QStringList>
#include <functional>

// What the conversion tests share: images drawn by the real converter, pixel checks, a run
// set up on its models, stand-in converters and environment changes that undo themselves.
namespace ConversionTestKit {

// The real converter, looked up before any test changes the PATH.
QString realConverter();

// Draws a size-pixel image filled with background and a 2 x 2 patch of patch at (1, 1),
// with the real converter, and saves it under any name (the format follows the extension of
// formatName, default: the name's own).
bool drawImage(const QString &path, const QString &background, const QString &patch = QStringLiteral("#123456"),
               const QString &formatName = QString());

// Empty when output is input (a drawing filled with the colour made transparent) with every
// pixel of that colour transparent and every other pixel unchanged and opaque; otherwise what
// is wrong.
QString transparencyFault(const QString &input, const QString &output);

// Empty when both images have the same size and the same pixels.
QString pixelDifference(const QString &first, const QString &second);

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

// A shell script that stands in for the converter: it is found on the PATH as "magick" and
// "convert" before the real one. The script sees the converter's arguments: $3 is the input
// (a link to the listed file), $5 the colour and $6 the output.
class StandInConverter
{
public:
    StandInConverter(const Sandbox &sandbox, const QByteArray &script);
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    ScopedEnv m_path;
};

// A run stopped in the middle of a file: a converter that has half-written its output waits
// for ever on the first of two pictures, with an older result beside it. Whoever stops the run
// (abandoning it, closing the window) must leave things as if the run had never been.
class MidFileStop
{
public:
    explicit MidFileStop(const Sandbox &sandbox);

    // The pictures to list, saved beside the originals.
    QStringList inputs() const;
    // Calls stop once, as soon as the converter works on the first picture.
    void stopWhenConverting(ConversionRun &run, std::function<void()> stop);
    // The converter is gone, and so are its temporary file and the run's policy folder; the
    // pictures and the older result are as they were, nothing else was written and no box
    // was shown.
    void verify(const ConversionRun &run, const QStringList &messages, const QString &tempFolder) const;

private:
    QString m_markers;
    QString m_in;
    StandInConverter m_converter;
    QFileSystemWatcher m_watcher;
    int m_stops = 0;
    int m_started = 0;
    QString m_policyFolder;
    QStringList m_temporary;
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
    // Chooses the colour by the label the colour box shows.
    void chooseColour(const QString &label);
    // Starts the run and returns when it has ended (its "Done." box closed, or the run
    // abandoned), or at once when it did not start.
    void start();
    // What the progress bar would show.
    RunProgress &progress() { return m_progress; }
    QStringList messages() const { return dialogs.messages(); }
    // The sandbox's temporary folder (TMPDIR during the test).
    QString tempFolder() const { return m_temp; }
};

} // namespace ConversionTestKit
