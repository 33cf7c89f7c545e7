/*
 * Shared helpers for conversion tests: ImageMagick drawings and pixel checks, folder listings,
 * scoped environment variables, and process and inode checks. StandInConverter points
 * ConverterProcess::ProgramVariable at a link to the scripted converter, which runs a shell script
 * written beside it. Gate pairs two named pipes so that a test and that script can wait for each
 * other. RunModels wires a ConversionRun to its models, with TMPDIR inside the sandbox.
 * MidFileStop's stopWhenConverting must be connected before the run starts, and verify must be
 * called after the run has ended.
 */
#include "conversiontestkit.h"

#include "core/colourtable.h"
#include "services/conversion/converterprocess.h"
#include "services/conversion/runreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>

namespace ConversionTestKit {

QString imageMagick()
{
    // The search runs once per process and prefers 'magick' over 'convert'. An empty string means
    // neither was found on PATH.
    static const QString program = [] {
        for (const char *name : {"magick", "convert"}) {
            const QString path = QStandardPaths::findExecutable(QLatin1String(name));
            if (!path.isEmpty())
                return path;
        }
        return QString();
    }();
    return program;
}

bool drawImage(const QString &path, const QString &background, const QString &patch, const QString &formatName)
{
    // Drawn under a plain name in the same folder, then renamed, so any name works.
    const QString format = QFileInfo(formatName.isEmpty() ? path : formatName).suffix();
    // Example: path 'in/x.bin' with formatName 'a.png' is drawn as 'in/drawing.png', so the suffix
    // picks PNG, and the file is then renamed to 'in/x.bin'.
    const QString plain = QFileInfo(path).absolutePath() + QLatin1String("/drawing.") + format;
    QProcess process;
    // Draws a 6x4 image of the background with the patch colour over the rectangle from 1,1 to
    // 2,2, so pixel 0,0 always keeps the background colour.
    process.start(imageMagick(), {QStringLiteral("-size"), QStringLiteral("6x4"), QStringLiteral("xc:") + background,
                                  QStringLiteral("-fill"), patch, QStringLiteral("-draw"),
                                  QStringLiteral("rectangle 1,1 2,2"), plain});
    // Waits up to 30 seconds. A timeout or a nonzero exit code both count as failure.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("drawing %s failed: %s", qPrintable(path), process.readAllStandardError().constData());
        return false;
    }
    if (plain == path)
        return true;
    // The old file is removed first because QFile::rename does not overwrite an existing target.
    QFile::remove(path);
    return QFile::rename(plain, path);
}

// Returns an empty string when every pixel of the input's colour became fully transparent and
// every other pixel is unchanged. Otherwise it describes the first fault found, scanning row by
// row.
QString transparencyFault(const QString &input, const QString &output)
{
    // Both images are converted to ARGB32 so that pixels compare as QRgb with alpha, whatever the
    // file formats.
    const QImage before = QImage(input).convertToFormat(QImage::Format_ARGB32);
    const QImage after = QImage(output).convertToFormat(QImage::Format_ARGB32);
    if (before.isNull())
        return QStringLiteral("input unreadable");
    if (after.isNull())
        return QStringLiteral("output unreadable");
    if (before.size() != after.size())
        return QStringLiteral("sizes differ");
    const QRgb target = before.pixel(0, 0); // the drawings are filled with the colour
    int cleared = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb was = before.pixel(x, y);
            const QRgb now = after.pixel(x, y);
            // Pixels of the colour are checked only for alpha 0; their RGB may change.
            if (was == target) {
                if (qAlpha(now) != 0)
                    return QStringLiteral("pixel %1,%2 of the colour kept alpha %3").arg(x).arg(y).arg(qAlpha(now));
                ++cleared;
            } else if (now != was) {
                return QStringLiteral("pixel %1,%2 changed from %3 to %4")
                    .arg(x)
                    .arg(y)
                    .arg(was, 8, 16, QLatin1Char('0'))
                    .arg(now, 8, 16, QLatin1Char('0'));
            }
        }
    }
    // At least one pixel must have been cleared, so an input without the colour fails.
    return cleared > 0 ? QString() : QStringLiteral("no pixel of the colour");
}

// Returns an empty string only when both images read, have the same size and match exactly;
// otherwise it names the first differing pixel.
QString pixelDifference(const QString &first, const QString &second)
{
    const QImage a = QImage(first).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(second).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || b.isNull())
        return QStringLiteral("unreadable image");
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel %1,%2 differs").arg(x).arg(y);
    return QString();
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are included, and the list is sorted, so comparisons do not depend
    // on the order the directory lists them in.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, as an empty file would.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure, QVERIFY2 and QCOMPARE return only from this helper; the failure is recorded, but
    // the caller carries on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A null value unsets the variable for the scope. An empty but non-null value sets it to empty.
ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : m_name(name)
    , m_old(qgetenv(name))
    , m_wasSet(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

// Puts back the old value, or unsets the variable if it was not set before.
ScopedEnv::~ScopedEnv()
{
    if (m_wasSet)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
}

bool processGone(qint64 pid)
{
    // Signal 0 only probes whether the process exists. Only ESRCH counts as gone, so an EPERM
    // refusal or a pid of 0 or less never does.
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Each path's device and inode are recorded now. A path that stat cannot reach keeps what
// HeldFile{path} gives it.
QList<HeldFile> heldFiles(const QStringList &paths)
{
    QList<HeldFile> files;
    for (const QString &path : paths) {
        HeldFile file{path};
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            file.device = info.st_dev;
            file.inode = info.st_ino;
        }
        files.append(file);
    }
    return files;
}

// False when the path is gone, and also when it now leads to a different file under the same name.
bool stillReachable(const HeldFile &file)
{
    struct stat info;
    return ::stat(QFile::encodeName(file.path).constData(), &info) == 0 && info.st_dev == file.device
        && info.st_ino == file.inode;
}

namespace {

// The script, and beside it a link to the scripted converter, which runs the script beside the
// name it was started by.
QString writeScript(const Sandbox &sandbox, const QByteArray &script)
{
    const QString path = sandbox.writeFile(QStringLiteral("standin/script"), script);
    // Made executable for the owner so that it can be run directly.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(QStringLiteral(VITRELLO_SCRIPTED_CONVERTER), sandbox.path(QStringLiteral("standin/converter")));
    return path;
}

} // namespace

// m_converter is built from ConverterProcess::ProgramVariable and the encoded path of the link
// beside the script.
StandInConverter::StandInConverter(const Sandbox &sandbox, const QByteArray &script)
    : m_script(writeScript(sandbox, script))
    , m_converter(ConverterProcess::ProgramVariable, QFile::encodeName(QFileInfo(m_script).path() + QLatin1String("/converter")))
{
}

// The script runs the commands only when its third argument, resolved through links, ends in
// /name. Because 'exit 100' follows esac, the commands must exit or exec themselves, or the script
// still exits 100.
QByteArray beforeRealConversion(const QByteArray &name, const QByteArray &commands)
{
    return "#!/bin/sh\ncase \"$(/bin/readlink -f -- \"$3\")\" in\n*/" + name + ")\n" + commands
        + "\n;;\nesac\nexit 100\n";
}

// Opening a named pipe blocks until its other end is opened, and this is what makes the test and
// the script wait for each other.
Gate::Gate(const Sandbox &sandbox)
    : m_ready(sandbox.path(QStringLiteral("ready")))
    , m_go(sandbox.path(QStringLiteral("go")))
{
    ::mkfifo(QFile::encodeName(m_ready).constData(), 0600);
    ::mkfifo(QFile::encodeName(m_go).constData(), 0600);
}

// Example: 'echo $$ > @ready@' becomes echo $$ > followed by the ready path in single quotes.
QByteArray Gate::script(QByteArray commands) const
{
    return commands.replace("@ready@", '\'' + QFile::encodeName(m_ready) + '\'')
        .replace("@go@", '\'' + QFile::encodeName(m_go) + '\'');
}

// Blocks until the script opens ready for writing, then reads until the script closes it. Returns
// the number written, or 0 if the open fails or the text is not a number.
qint64 Gate::awaitConverter() const
{
    QFile ready(m_ready);
    if (!ready.open(QIODevice::ReadOnly))
        return 0;
    return ready.readAll().trimmed().toLongLong();
}

// The open blocks until the script opens go for reading; the written line then lets it continue.
void Gate::release() const
{
    QFile go(m_go);
    if (go.open(QIODevice::WriteOnly))
        go.write("go\n");
}

RunModels::RunModels(const Sandbox &sandbox)
    : m_temp(sandbox.makeFolder(QStringLiteral("tmp")))
    , m_tmpdir("TMPDIR", QFile::encodeName(m_temp))
    , run(files, choices, busy, m_progress, dialogs)
{
    // Settings are restored as at a start before any test changes them, and a single job means one
    // file converts at a time.
    choices.restoreOutputFolder();
    choices.restoreSaveIntoFolder();
    choices.restoreSaveBeside();
    choices.restoreColour();
    choices.restoreTolerance();
    run.setParallelJobs(1);
    // The closing box as the window shows it.
    QObject::connect(&run, &ConversionRun::ended, &run, [this] { RunReport(run.result()).show(dialogs); });
}

RunModels::~RunModels() = default;

void RunModels::addFiles(const QStringList &paths)
{
    files.append(paths);
}

void RunModels::saveBesideOriginals()
{
    choices.chooseSaveBeside();
}

void RunModels::saveInto(const QString &folder)
{
    choices.chooseSaveIntoFolder();
    choices.setOutputFolder(folder);
}

// A label starting with '#' is a custom colour. Any other label must match a ColourTable name
// exactly, and an unknown label leaves the choice unchanged.
void RunModels::chooseColour(const QString &label)
{
    if (label.startsWith(QLatin1Char('#'))) {
        choices.setCustomColour(label);
        return;
    }
    for (int index = 0; index < ColourTable::Count; ++index)
        if (ColourTable::name(index) == label)
            choices.setColourIndex(index);
}

QStringList RunModels::messages() const
{
    return withoutConvertedCount(dialogs.messages());
}

// Cuts the count sentences after 'Done.' or 'Stopped.'. Example: 'Done.\n\n2 files were converted
// into x.\nMore' becomes 'Done.\nMore'. Text without that start is returned unchanged.
QString withoutConvertedCount(const QString &box)
{
    static const QRegularExpression count(
        QStringLiteral("^(Done\\.|Stopped\\.)\\n\\n(No file was converted\\.|\\d+ files? (was|were) converted [^\\n]*\\.)"
                       "(\\n\\d+ files? (was|were) not converted [^\\n]*)?"));
    QString text = box;
    const QRegularExpressionMatch match = count.match(text);
    if (match.hasMatch())
        text.replace(0, match.capturedLength(), match.captured(1));
    return text;
}

QStringList withoutConvertedCount(const QStringList &boxes)
{
    QStringList texts;
    for (const QString &box : boxes)
        texts.append(withoutConvertedCount(box));
    return texts;
}

void RunModels::start()
{
    // The spy is made before start so that a finish emitted during start is not missed. If the run
    // has already ended, there is no wait.
    QSignalSpy finished(&run, &ConversionRun::finished);
    run.start();
    // A whole run of real conversions may take long on a loaded machine.
    if (run.isRunning())
        QVERIFY(finished.wait(300000));
}

QStringList withFolder(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(folder + QLatin1Char('/') + name);
    return paths;
}

// Each converter writes a partial output to its sixth argument, leaves a marker named $PPID and
// then sleeps, so it stays mid-file until it is stopped. a_tr.png stands for an earlier output
// that must survive.
MidFileStop::MidFileStop(const Sandbox &sandbox, int converters)
    : m_converters(converters)
    , m_markers(sandbox.makeFolder(QStringLiteral("markers")))
    , m_in(sandbox.makeFolder(QStringLiteral("in")))
    , m_converter(sandbox, "#!/bin/sh\nprintf 'half written' > \"$6\"\n: > '" + QFile::encodeName(m_markers)
                               + "'/$PPID\nexec sleep 60\n")
    , m_watcher({m_markers})
{
    writeBytes(m_in + QLatin1String("/a.png"), "image a");
    writeBytes(m_in + QLatin1String("/b.png"), "image b");
    writeBytes(m_in + QLatin1String("/a_tr.png"), "older output");
}

QStringList MidFileStop::inputs() const
{
    return withFolder(m_in, {QStringLiteral("a.png"), QStringLiteral("b.png")});
}

// Stops once, when the markers folder holds as many entries as there are converters. m_stops++
// runs only after that count is reached, so later directory changes return early.
void MidFileStop::stopWhenConverting(ConversionRun &run, std::function<void()> stop)
{
    QObject::connect(&run, &ConversionRun::fileStarted, &m_watcher, [this] { ++m_started; });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_watcher, [this, &run, stop] {
        if (entries(m_markers).size() < m_converters || m_stops++ > 0)
            return;
        // The temporary files are recorded before stopping, so verify can check they are gone, not
        // just renamed or replaced.
        m_temporary = heldFiles(run.temporaryFiles());
        stop();
    });
}

void MidFileStop::verify(const ConversionRun &run, const QStringList &messages, const QString &tempFolder,
                         const QStringList &expectedMessages) const
{
    QCOMPARE(m_stops, 1);
    QCOMPARE(m_started, m_converters);
    QCOMPARE(m_temporary.size(), m_converters);
    for (const HeldFile &temporary : m_temporary) {
        QVERIFY2(temporary.inode != 0, qPrintable(temporary.path)); // it was there
        QVERIFY2(!stillReachable(temporary), qPrintable(temporary.path));
    }
    // No new output may appear beside the inputs, and the earlier a_tr.png must keep its bytes.
    QCOMPARE(entries(m_in), QStringList({"a.png", "a_tr.png", "b.png"}));
    QCOMPARE(readBytes(m_in + QLatin1String("/a_tr.png")), QByteArray("older output"));
    // No temporary file may remain in the temp folder either.
    QCOMPARE(entries(tempFolder), QStringList());
    QCOMPARE(messages, expectedMessages);
    QVERIFY(!run.isRunning());
    // The markers are named after the converters that worked on the files.
    const QStringList pids = entries(m_markers);
    QCOMPARE(pids.size(), m_converters);
    for (const QString &pid : pids)
        QVERIFY2(processGone(pid.toLongLong()), qPrintable(QStringLiteral("the converter %1 is still there").arg(pid)));
}

} // namespace ConversionTestKit
