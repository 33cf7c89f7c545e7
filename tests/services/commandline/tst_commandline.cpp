#include "buildconfig.h"
#include "conversiontestkit.h"
#include "core/colourtable.h"
#include "services/conversion/jobfolder.h"
#include "services/conversion/resultorigin.h"
#include "support/deepchain.h"
#include "support/sandbox.h"
#include "support/userpermissions.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QtTest>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ConversionTestKit;

namespace {

// The converters a program has started: its children that run vitrello-convert.
QList<pid_t> converterChildren(qint64 program)
{
    QList<pid_t> found;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        bool isNumber = false;
        const pid_t pid = process.toInt(&isNumber);
        if (!isNumber)
            continue;
        // "pid (name) state parent ...": the name may hold blanks and brackets.
        const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        const int open = stat.indexOf('(');
        const int close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        const bool converter = stat.mid(open + 1, close - open - 1).startsWith("vitrello-conver");
        if (converter && fields.value(1).toLongLong() == program)
            found.append(pid);
    }
    return found;
}

// Waits until the process has ended, at most until the deadline; false when it has not.
bool endsBefore(int pidfd, QDeadlineTimer deadline)
{
    pollfd ended = {pidfd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&ended, 1, int(deadline.remainingTime()))) < 0 && errno == EINTR) {
    }
    return ready == 1;
}

} // namespace

// "vitrello --convert", started as a script starts it: the real program and the real converter
// on real files, with no display of any kind (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// unset in every run) and a private home and config folder. Paths are given relative to the
// sandbox, where the program starts.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void converts_data();
    void converts();
    void failedFilesAreListedWithTheirReason();
    void linkPlantedBelowTheOutputFolder();
    void missingConverterConvertsNothing();
    void badUsage_data();
    void badUsage();
    void helpAndVersion_data();
    void helpAndVersion();
    void noWindowLibraries_data();
    void noWindowLibraries();
    void starterLoadsNoQt();
    void startedConverterIsUsed_data();
    void startedConverterIsUsed();
    void faultyHandOver_data();
    void faultyHandOver();
    void noConverterLeftBehind_data();
    void noConverterLeftBehind();
    void starterWithoutCommandLine();
    void convertersStartWithNoSignalHeld();
    void settingsUntouched_data();
    void settingsUntouched();
    void progressOnlyOnATerminal();
    void stoppedInTheMiddle_data();
    void stoppedInTheMiddle();
    void killedInTheMiddle_data();
    void killedInTheMiddle();
    void namesWithControlCharacters_data();
    void namesWithControlCharacters();
    void namesQuotedApart_data();
    void namesQuotedApart();
    void folderArgumentsAccountForEveryFile_data();
    void folderArgumentsAccountForEveryFile();
    void filesFrom_data();
    void filesFrom();
    void jsonCarriesNamesExactly_data();
    void jsonCarriesNamesExactly();
    void jsonReport();
    void skipExisting_data();
    void skipExisting();

private:
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
        QByteArray outBytes;
    };
    static QProcessEnvironment environment(const QString &converter = QString());
    // As an ordinary user, the program meets file permissions as such a user does, also when
    // the test runs as root.
    Result run(const Sandbox &sandbox, const QStringList &arguments, const QString &converter = QString(),
               int errorTerminal = -1, const QByteArray &standardInput = QByteArray(), bool asOrdinaryUser = false);
    static void draw(const Sandbox &sandbox, const QStringList &drawings);
    // Every file below the sandbox but its home, config and application folders, relative, sorted.
    static QStringList writtenFiles(const Sandbox &sandbox);

    // A converter that writes its process number to a line of its own in the sandbox's
    // "starts" file and then runs the real converter; the first one kills itself instead when
    // asked to. Returns its path.
    static QString loggingConverter(const Sandbox &sandbox, bool firstKillsItself = false);
    static QList<qint64> starts(const Sandbox &sandbox);
    // The processes a program that has ended left behind, running or not collected: with this
    // test as the reaper of orphans they are its children now. Ends and collects them.
    static QStringList leftBehind();

    QString m_program;
    QString m_console; // the command line's program that the starter runs
    // The exit code of a program that could not be started as an ordinary user.
    static constexpr int kNoOrdinaryUser = 125;
};

void TestCommandLine::initTestCase()
{
    const QString buildFolder = qEnvironmentVariable("VITRELLO_BINARY_DIR");
    if (buildFolder.isEmpty())
        QSKIP("VITRELLO_BINARY_DIR (the build folder) is not set; run this test through ctest.");
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick is not installed.");
    m_program = buildFolder + QLatin1String("/vitrello");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
    m_console = buildFolder + QLatin1String("/vitrello-console");
    QVERIFY2(QFileInfo(m_console).isExecutable(), qPrintable(m_console));
}

QString TestCommandLine::loggingConverter(const Sandbox &sandbox, bool firstKillsItself)
{
    const QByteArray log = QFile::encodeName(sandbox.path("starts"));
    const QByteArray first = QFile::encodeName(sandbox.path("first"));
    // Shell built-ins only: the first one is gone long before the program could take it.
    QByteArray script = "#!/bin/sh\necho $$ >> \"" + log + "\"\n";
    if (firstKillsItself)
        script += "[ -e \"" + first + "\" ] || { : > \"" + first + "\"; kill -KILL $$; }\n";
    script += "exec \"" + qgetenv("VITRELLO_CONVERTER") + "\"\n";
    const QString path = sandbox.writeFile(QStringLiteral("logger/vitrello-convert"), script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList TestCommandLine::leftBehind()
{
    QStringList left;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(process));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toLongLong() != ::getpid())
            continue;
        left.append(process + QLatin1Char(' ') + QString::fromLocal8Bit(stat.left(stat.lastIndexOf(')') + 1)));
        ::kill(pid_t(process.toLongLong()), SIGKILL);
        ::waitpid(pid_t(process.toLongLong()), nullptr, 0);
    }
    return left;
}

QList<qint64> TestCommandLine::starts(const Sandbox &sandbox)
{
    QList<qint64> processes;
    const QList<QByteArray> lines = readBytes(sandbox.path("starts")).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            processes.append(line.toLongLong());
    }
    return processes;
}

QProcessEnvironment TestCommandLine::environment(const QString &converter)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(); // the sandbox's home
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    if (!converter.isEmpty())
        environment.insert(QStringLiteral("VITRELLO_CONVERTER"), converter);
    return environment;
}

TestCommandLine::Result TestCommandLine::run(const Sandbox &sandbox, const QStringList &arguments,
                                             const QString &converter, int errorTerminal,
                                             const QByteArray &standardInput, bool asOrdinaryUser)
{
    QProcess program;
    program.setProcessEnvironment(environment(converter));
    program.setWorkingDirectory(sandbox.path());
    program.setChildProcessModifier([errorTerminal, asOrdinaryUser] {
        if (errorTerminal >= 0)
            ::dup2(errorTerminal, STDERR_FILENO);
        if (asOrdinaryUser && !UserPermissions::holdProgramToPermissions())
            ::_exit(kNoOrdinaryUser);
    });
    program.start(m_program, arguments);
    program.write(standardInput);
    program.closeWriteChannel();
    Result result;
    if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = program.exitCode();
    result.outBytes = program.readAllStandardOutput();
    result.out = QString::fromLocal8Bit(result.outBytes);
    result.err = QString::fromLocal8Bit(program.readAllStandardError());
    return result;
}

// Each drawing is "path=background", drawn 6 x 4 with a patch of #123456.
void TestCommandLine::draw(const Sandbox &sandbox, const QStringList &drawings)
{
    for (const QString &drawing : drawings) {
        const QString path = sandbox.path(drawing.section(QLatin1Char('='), 0, 0));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY2(drawImage(path, drawing.section(QLatin1Char('='), 1)), qPrintable(path));
    }
}

QStringList TestCommandLine::writtenFiles(const Sandbox &sandbox)
{
    QStringList files;
    QDirIterator it(sandbox.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(sandbox.path()).relativeFilePath(it.next());
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (top != QLatin1String("home") && top != QLatin1String("config") && top != QLatin1String("app"))
            files.append(relative);
    }
    files.sort();
    return files;
}

void TestCommandLine::converts_data()
{
    QTest::addColumn<QStringList>("drawings");  // path=background
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("results");   // input>output: alpha 0 where the background was
    QTest::addColumn<QStringList>("summary");   // standard output; {root} is the sandbox
    QTest::addColumn<int>("exitCode");

    QTest::newRow("into a folder, white without --colour")
        << QStringList{"in/a.png=white", "in/b.gif=white"}
        << QStringList{"--convert", "--output", "out", "in/a.png", "in/b.gif"}
        << QStringList{"in/a.png>out/a.png", "in/b.gif>out/b.gif"} << QStringList{"converted: 2, failed: 0"} << 0;
    QTest::newRow("beside, a colour name in any case, a tolerance")
        << QStringList{"in/a.png=#f50000"}
        << QStringList{"--convert", "--beside", "--colour", "rED", "--tolerance", "5", "in/a.png"}
        << QStringList{"in/a.png>in/a_tr.png"} << QStringList{"converted: 1, failed: 0"} << 0;
    QTest::newRow("#RRGGBB, options after the path")
        << QStringList{"in/a.png=#3a7bd5"} << QStringList{"--convert", "in/a.png", "--colour", "#3A7BD5", "--beside"}
        << QStringList{"in/a.png>in/a_tr.png"} << QStringList{"converted: 1, failed: 0"} << 0;
    QTest::newRow("#RRRRGGGGBBBB, the same colour at 16 bits a channel")
        << QStringList{"in/a.png=#3a7bd5"} << QStringList{"--convert", "--beside", "--colour", "#3A3A7B7BD5D5", "in/a.png"}
        << QStringList{"in/a.png>in/a_tr.png"} << QStringList{"converted: 1, failed: 0"} << 0;
    QTest::newRow("a folder walked with the folders below, results beside each")
        << QStringList{"in/a.png=white", "in/deeper/b.png=white"} << QStringList{"--convert", "--beside", "in"}
        << QStringList{"in/a.png>in/a_tr.png", "in/deeper/b.png>in/deeper/b_tr.png"}
        << QStringList{"converted: 2, failed: 0"} << 0;
    QTest::newRow("output folder of the original: _tr")
        << QStringList{"in/a.png=white"} << QStringList{"--convert", "--output", "in/", "in/a.png"}
        << QStringList{"in/a.png>in/a_tr.png"} << QStringList{"converted: 1, failed: 0"} << 0;
    // Nor may a result replace another result: the later file fails.
    QTest::newRow("the result of one listed file may not replace another")
        << QStringList{"in/a.png=white", "out/a.png=white"}
        << QStringList{"--convert", "--output", "out", "in/a.png", "out/a.png"}
        << QStringList{"in/a.png>out/a_tr.png"}
        << QStringList{"failed: {root}/out/a.png: {root}/in/a.png already has the result {root}/out/a_tr.png; to keep "
                       "both, rename one of them",
                       "converted: 1, failed: 1"}
        << 1;
    QTest::newRow("JPEG saved as PNG")
        << QStringList{"in/photo.jpg=white"} << QStringList{"--convert", "--output", "out", "in/photo.jpg"}
        << QStringList{"in/photo.jpg>out/photo.png"}
        << QStringList{"saved as PNG: {root}/in/photo.jpg -> {root}/out/photo.png", "converted: 1, failed: 0"} << 0;
    QTest::newRow("--skip-existing: the summary counts the skipped files too")
        << QStringList{"in/a.png=white", "in/b.png=white"}
        << QStringList{"--convert", "--output", "out", "--skip-existing", "in/a.png", "in/b.png"}
        << QStringList{"in/a.png>out/a.png", "in/b.png>out/b.png"} << QStringList{"converted: 2, failed: 0, skipped: 0"}
        << 0;
    QTest::newRow("folders kept below the output folder")
        << QStringList{"tree/16/logo.png=white", "tree/32/logo.png=white", "tree/top.png=white", "in/a.png=white"}
        << QStringList{"--convert", "--output", "out", "--keep-folders", "tree", "in/a.png"}
        << QStringList{"tree/16/logo.png>out/16/logo.png", "tree/32/logo.png>out/32/logo.png",
                       "tree/top.png>out/top.png", "in/a.png>out/a.png"}
        << QStringList{"converted: 4, failed: 0"} << 0;
}

void TestCommandLine::converts()
{
    QFETCH(QStringList, drawings);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, results);
    QFETCH(QStringList, summary);
    QFETCH(int, exitCode);

    Sandbox sandbox;
    draw(sandbox, drawings);
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    QStringList expectedFiles;
    for (const QString &drawing : drawings)
        expectedFiles.append(drawing.section(QLatin1Char('='), 0, 0));
    // Without the originals, the pixels they are compared with.
    QStringList before;
    for (const QString &input : expectedFiles)
        before.append(QString::fromLatin1(readBytes(sandbox.path(input)).toBase64()));

    const Result result = run(sandbox, arguments);

    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, summary.join(QLatin1Char('\n')).replace(QLatin1String("{root}"), sandbox.path())
                             + QLatin1Char('\n'));
    QCOMPARE(result.err, QString()); // no progress line: standard error is no terminal
    for (const QString &pair : results) {
        const QString input = sandbox.path(pair.section(QLatin1Char('>'), 0, 0));
        const QString output = sandbox.path(pair.section(QLatin1Char('>'), 1));
        expectedFiles.append(pair.section(QLatin1Char('>'), 1));
        if (input.endsWith(QLatin1String(".jpg"))) {
            // JPEG's own losses make its pixels no exact reference; the result is a PNG.
            QCOMPARE(QImageReader(output).format(), QByteArray("png"));
            continue;
        }
        QVERIFY2(QFileInfo::exists(output), qPrintable(output));
        const QString fault = transparencyFault(input, output);
        QVERIFY2(fault.isEmpty(), qPrintable(pair + QLatin1String(": ") + fault));
    }
    // The originals are untouched and nothing else was written (no temporary file left).
    for (int i = 0; i < drawings.size(); ++i)
        QCOMPARE(QString::fromLatin1(readBytes(sandbox.path(expectedFiles.at(i))).toBase64()), before.at(i));
    expectedFiles.removeDuplicates();
    expectedFiles.sort();
    QCOMPARE(writtenFiles(sandbox), expectedFiles);
}

void TestCommandLine::failedFilesAreListedWithTheirReason()
{
    Sandbox sandbox;
    draw(sandbox, {"in/good.png=white"});
    sandbox.writeFile(QStringLiteral("in/notes.png"), "no picture at all\n");
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));

    const Result result = run(sandbox, {"--convert", "--output", "out", "in/good.png", "in/gone.png", "in/notes.png"});

    QCOMPARE(result.exitCode, 1);
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("failed: %1: file not found").arg(sandbox.path("in/gone.png")));
    const QString notes = QStringLiteral("failed: %1: ").arg(sandbox.path("in/notes.png"));
    QVERIFY2(lines.at(1).startsWith(notes) && lines.at(1).size() > notes.size(), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QStringLiteral("converted: 1, failed: 2"));
    QCOMPARE(result.err, QString());
    QVERIFY(transparencyFault(sandbox.path("in/good.png"), sandbox.path("out/good.png")).isEmpty());
    QCOMPARE(writtenFiles(sandbox), QStringList({"in/good.png", "in/notes.png", "out/good.png"}));
}

// Someone who may write in a shared output folder plants a link where --keep-folders puts a
// sub-folder: that file fails, naming the link, and nothing is written where the link leads.
void TestCommandLine::linkPlantedBelowTheOutputFolder()
{
    Sandbox sandbox;
    draw(sandbox, {"scans/2024/notes.png=white", "scans/top.png=white"});
    const QString documents = sandbox.makeFolder(QStringLiteral("victim/Documents"));
    sandbox.writeFile(QStringLiteral("victim/Documents/notes.png"), "the victim's notes");
    sandbox.makeFolder(QStringLiteral("web"));
    QVERIFY(QFile::link(documents, sandbox.path("web/2024")));

    const Result result = run(sandbox, {"--convert", "--keep-folders", "--output", "web", "scans"});

    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QStringLiteral("failed: %1: %2 is a symbolic link, and results are never written through "
                                        "links\nconverted: 1, failed: 1\n")
                             .arg(sandbox.path("scans/2024/notes.png"), sandbox.path("web/2024")));
    QCOMPARE(readBytes(sandbox.path("victim/Documents/notes.png")), QByteArray("the victim's notes"));
    QCOMPARE(entries(documents), QStringList{QStringLiteral("notes.png")});
    QVERIFY(transparencyFault(sandbox.path("scans/top.png"), sandbox.path("web/top.png")).isEmpty());
}

// As the window's box does, the message names the program it looked for; nothing is written.
void TestCommandLine::missingConverterConvertsNothing()
{
    Sandbox sandbox;
    draw(sandbox, {"in/a.png=white"});
    const QString converter = sandbox.path("nowhere/vitrello-convert");

    const Result result = run(sandbox, {"--convert", "--beside", "in/a.png"}, converter);

    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.startsWith(QLatin1String("vitrello: ")) && result.err.contains(converter),
             qPrintable(result.err));
    QCOMPARE(result.out, QString());
    QCOMPARE(writtenFiles(sandbox), QStringList({"in/a.png"}));
}

void TestCommandLine::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("said"); // each is in the message

    QStringList everyColour;
    for (int index = 0; index < ColourTable::Count; ++index)
        everyColour.append(ColourTable::name(index));
    everyColour.append(QStringLiteral("#RRGGBB"));

    QTest::newRow("unknown option") << QStringList{"--convert", "--beside", "--fast", "in/a.png"}
                                    << QStringList{"Unknown option 'fast'"};
    QTest::newRow("no path") << QStringList{"--convert", "--beside"} << QStringList{"at least one file"};
    QTest::newRow("neither --output nor --beside") << QStringList{"--convert", "in/a.png"}
                                                   << QStringList{"--output DIR or --beside"};
    QTest::newRow("both --output and --beside") << QStringList{"--convert", "--output", "out", "--beside", "in/a.png"}
                                                << QStringList{"not both"};
    QTest::newRow("--output without its folder") << QStringList{"--convert", "in/a.png", "--output"}
                                                 << QStringList{"--output"};
    QTest::newRow("output folder missing") << QStringList{"--convert", "--output", "nowhere", "in/a.png"}
                                           << QStringList{"does not exist: nowhere"};
    QTest::newRow("output folder is a file") << QStringList{"--convert", "--output", "in/a.png", "in/a.png"}
                                             << QStringList{"does not exist: in/a.png"};
    for (const char *tolerance : {"101", "-1", "5.5", "ten", "0x10", ""}) {
        QTest::addRow("tolerance \"%s\"", tolerance)
            << QStringList{"--convert", "--beside", "--tolerance", tolerance, "in/a.png"}
            << QStringList{"0 to 100", QStringLiteral("\"%1\"").arg(QLatin1String(tolerance))};
    }
    for (const char *colour : {"Teal", "Gray", "#FFF", "#12345g", "white!", ""}) {
        QTest::addRow("colour \"%s\"", colour)
            << QStringList{"--convert", "--beside", "--colour", colour, "in/a.png"}
            << QStringList{QStringLiteral("Unknown colour \"%1\"").arg(QLatin1String(colour))} + everyColour;
    }
    QTest::newRow("a choice for converting without --convert") << QStringList{"--beside", "in/a.png"}
                                                                << QStringList{"--beside belongs with --convert"};
    QTest::newRow("--keep-folders without --convert") << QStringList{"--keep-folders", "in"}
                                                      << QStringList{"--keep-folders belongs with --convert"};
    QTest::newRow("--keep-folders with --beside") << QStringList{"--convert", "--beside", "--keep-folders", "in"}
                                                  << QStringList{"--keep-folders belongs with --output"};
    for (const char *option : {"--json", "--skip-existing", "-0"}) {
        QTest::addRow("%s without --convert", option)
            << QStringList{option, "in/a.png"} << QStringList{QStringLiteral("%1 belongs with --convert").arg(option)};
    }
    QTest::newRow("--files-from without --convert") << QStringList{"--files-from", "list"}
                                                    << QStringList{"--files-from belongs with --convert"};
    QTest::newRow("-0 without --files-from") << QStringList{"--convert", "--beside", "-0", "in/a.png"}
                                             << QStringList{"-0 belongs with --files-from"};
    QTest::newRow("--null without --files-from") << QStringList{"--convert", "--beside", "--null", "in/a.png"}
                                                 << QStringList{"-0 belongs with --files-from"};
    QTest::newRow("--files-from twice")
        << QStringList{"--convert", "--beside", "--files-from", "in/a.png", "--files-from", "-"}
        << QStringList{"--files-from once"};
    QTest::newRow("--files-from without its list") << QStringList{"--convert", "--beside", "--files-from"}
                                                   << QStringList{"--files-from"};
    // Nothing is converted when the list cannot be read, not even the paths beside it.
    QTest::newRow("list missing") << QStringList{"--convert", "--beside", "--files-from", "nolist", "in/a.png"}
                                  << QStringList{"cannot read the list nolist: No such file or directory"};
    QTest::newRow("list is a folder") << QStringList{"--convert", "--beside", "--json", "--files-from", "in", "in/a.png"}
                                      << QStringList{"cannot read the list in: Is a directory"};
}

// Refused before anything happens: no display needed, nothing written, the settings untouched.
void TestCommandLine::badUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, said);

    Sandbox sandbox;
    draw(sandbox, {"in/a.png=white"});
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));

    const Result result = run(sandbox, arguments);

    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.startsWith(QLatin1String("vitrello: ")), qPrintable(result.err));
    for (const QString &words : said)
        QVERIFY2(result.err.contains(words), qPrintable(words + QLatin1String(" not in: ") + result.err));
    QCOMPARE(writtenFiles(sandbox), QStringList({"in/a.png"}));
    QCOMPARE(QDir(sandbox.configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("said");

    const QStringList options{"--convert",    "--colour", "--tolerance", "--background-only", "--soft-edges",
                              "--trim",       "--output", "--beside",    "--help",            "--version"};
    QTest::newRow("--help") << QStringList{"--help"} << options;
    QTest::newRow("-h with other options") << QStringList{"--convert", "-h"} << options;
    QTest::newRow("--version") << QStringList{"--version"}
                               << QStringList{QLatin1String("Vitrello " VITRELLO_VERSION "\n")};
}

void TestCommandLine::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, said);

    Sandbox sandbox;
    const Result result = run(sandbox, arguments);

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    for (const QString &words : said)
        QVERIFY2(result.out.contains(words), qPrintable(words + QLatin1String(" not in: ") + result.out));
}

void TestCommandLine::noWindowLibraries_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("--convert") << QStringList{"--convert", "--output", "out", "in/a.png"} << 0;
    QTest::newRow("--version") << QStringList{"--version"} << 0;
    QTest::newRow("--help") << QStringList{"--help"} << 0;
    QTest::newRow("not understood") << QStringList{"--colour", "red"} << 2;
}

// Without a window the program loads none of the window's libraries (Qt's Widgets and Gui, X,
// OpenGL, fonts): the system's loader lists every library it loads into the program.
void TestCommandLine::noWindowLibraries()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    Sandbox sandbox;
    draw(sandbox, {"in/a.png=white"});
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    QDir(sandbox.path()).mkpath(QStringLiteral("loader"));
    QProcessEnvironment loaderTells = environment();
    loaderTells.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    // One file per process, named after its number.
    loaderTells.insert(QStringLiteral("LD_DEBUG_OUTPUT"), sandbox.path("loader/files"));

    QProcess program;
    program.setProcessEnvironment(loaderTells);
    program.setWorkingDirectory(sandbox.path());
    program.start(m_program, arguments);
    QVERIFY(program.waitForStarted(30000));
    const qint64 programProcess = program.processId();
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    if (arguments.first() == QLatin1String("--convert")) {
        const QString fault = transparencyFault(sandbox.path("in/a.png"), sandbox.path("out/a.png"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // "file=libQt6Core.so.6 [0];  needed by ...": the program's own loads, not its converter's.
    const QString loaded = QString::fromLocal8Bit(readBytes(sandbox.path("loader/files.%1").arg(programProcess)));
    QStringList libraries;
    const QRegularExpression file(QStringLiteral("\\bfile=(\\S+)"));
    for (auto it = file.globalMatch(loaded); it.hasNext();)
        libraries.append(it.next().captured(1));
    QVERIFY2(libraries.contains(QLatin1String("libQt6Core.so.6")), qPrintable(loaded));
    const QRegularExpression window(QStringLiteral("libQt6(Widgets|Gui|OpenGL|XcbQpa)|libX|libxcb|libGL|libEGL|"
                                                   "libfontconfig|libfreetype|libharfbuzz"));
    const QStringList windowLibraries = libraries.filter(window);
    QVERIFY2(windowLibraries.isEmpty(), qPrintable(windowLibraries.join(QLatin1String(", "))));
}

// The program people start links the C and C++ libraries only: what it does before the
// command line's program runs costs no library loading of its own.
void TestCommandLine::starterLoadsNoQt()
{
    QProcessEnvironment loaderTells = environment();
    // The loader lists what it would load, and the program does not run.
    loaderTells.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(loaderTells);
    program.start(m_program, QStringList());
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    const QString loaded = QString::fromLocal8Bit(program.readAllStandardOutput());
    QVERIFY2(loaded.contains(QLatin1String("libc.so.6")), qPrintable(loaded));
    QVERIFY2(!loaded.contains(QLatin1String("Qt")), qPrintable(loaded));
}

void TestCommandLine::startedConverterIsUsed_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QByteArray>("jobs"); // VITRELLO_JOBS; empty: one per core
    QTest::addColumn<int>("converters");  // started in all

    QTest::newRow("one file") << 1 << QByteArray() << 1;
    QTest::newRow("three files, one converter at a time") << 3 << QByteArray("1") << 1;
    QTest::newRow("three files, two converters at a time") << 3 << QByteArray("2") << 2;
}

// The converter started before the command line loaded is the run's first: a run needs no
// more converters than it would start itself, and the results are right.
void TestCommandLine::startedConverterIsUsed()
{
    QFETCH(int, files);
    QFETCH(QByteArray, jobs);
    QFETCH(int, converters);

    Sandbox sandbox;
    const ScopedEnv jobsVariable("VITRELLO_JOBS", jobs);
    QStringList drawings;
    QStringList arguments{"--convert", "--output", "out"};
    for (int file = 1; file <= files; ++file) {
        drawings.append(QStringLiteral("in/%1.png=white").arg(file));
        arguments.append(QStringLiteral("in/%1.png").arg(file));
    }
    draw(sandbox, drawings);
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));

    const Result result = run(sandbox, arguments, loggingConverter(sandbox));

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("converted: %1, failed: 0\n").arg(files));
    QCOMPARE(starts(sandbox).size(), converters);
    for (int file = 1; file <= files; ++file) {
        const QString fault = transparencyFault(sandbox.path(QStringLiteral("in/%1.png").arg(file)),
                                                sandbox.path(QStringLiteral("out/%1.png").arg(file)));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void TestCommandLine::faultyHandOver_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("converters"); // started in all, the one handed over among them

    // Gone before the command line takes it: the run starts another.
    QTest::newRow("the converter killed itself") << "killed" << 2;
    // Some other process's number: left alone, never ended by the program.
    QTest::newRow("a process that is not the program's child") << "stranger" << 1;
    // A child of the program, but the socket leads to another converter: the child is ended,
    // and so is the converter the socket led to, which the program cannot watch.
    QTest::newRow("a child whose socket is not its own") << "wrong socket" << 2;
}

// Whatever is wrong with the converter handed over, the file is converted, once, by a converter
// of the program's own.
void TestCommandLine::faultyHandOver()
{
    QFETCH(QString, fault);
    QFETCH(int, converters);

    Sandbox sandbox;
    draw(sandbox, {"in/a.png=white"});
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    const QStringList arguments{"--convert", "--output", "out", "in/a.png"};
    QProcessEnvironment variables = environment(loggingConverter(sandbox, fault == QLatin1String("killed")));
    QProcess stranger; // not a child of the program
    qint64 decoy = 0;  // a child of the program that is no converter

    QProcess program;
    program.setWorkingDirectory(sandbox.path());
    if (fault == QLatin1String("killed")) {
        program.setProgram(m_program);
        program.setArguments(arguments);
    } else if (fault == QLatin1String("stranger")) {
        stranger.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(stranger.waitForStarted());
        variables.insert(QStringLiteral("VITRELLO_STARTED_CONVERTER"),
                         QStringLiteral("%1,7,8").arg(stranger.processId()));
        program.setProgram(m_console);
        program.setArguments(arguments);
    } else {
        // A converter at the other end of the socket and a child with the standard error
        // named, both children of the process that becomes the command line.
        const QString script = sandbox.writeFile(QStringLiteral("handover.py"), R"(
import os, socket, subprocess, sys
console, record, converter, arguments = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
os.open(os.devnull, os.O_RDONLY)  # 3, replaced by the converter's end
ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
os.dup2(theirs.fileno(), 3)
subprocess.Popen([converter], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, pass_fds=(3,))
os.close(3)
read, write = os.pipe()
decoy = subprocess.Popen(["sleep", "60"], stderr=write)
with open(record, "w") as file:
    file.write(str(decoy.pid))
os.set_inheritable(ours.fileno(), True)
os.set_inheritable(read, True)
os.environ["VITRELLO_STARTED_CONVERTER"] = "%d,%d,%d" % (decoy.pid, ours.fileno(), read)
os.execv(console, [console] + arguments)
)");
        program.setProgram(QStringLiteral("python3"));
        program.setArguments(QStringList{script, m_console, sandbox.path("decoy"),
                                         variables.value(QStringLiteral("VITRELLO_CONVERTER"))}
                             + arguments);
    }
    program.setProcessEnvironment(variables);
    program.start();
    QVERIFY(program.waitForFinished(120000));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.readAllStandardError(), QByteArray());
    QCOMPARE(program.readAllStandardOutput(), QByteArray("converted: 1, failed: 0\n"));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(starts(sandbox).size(), converters);
    const QString pixels = transparencyFault(sandbox.path("in/a.png"), sandbox.path("out/a.png"));
    QVERIFY2(pixels.isEmpty(), qPrintable(pixels));
    if (fault == QLatin1String("stranger")) {
        QCOMPARE(stranger.state(), QProcess::Running);
        stranger.kill();
        stranger.waitForFinished();
    }
    if (fault == QLatin1String("wrong socket")) {
        decoy = readBytes(sandbox.path("decoy")).toLongLong();
        QVERIFY(decoy > 0);
        const bool ended = processGone(decoy);
        if (!ended)
            ::kill(pid_t(decoy), SIGKILL);
        QVERIFY(ended);
    }
}

void TestCommandLine::noConverterLeftBehind_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("converting"); // whether a converter may be started at all

    QTest::newRow("--version") << QStringList{"--version"} << 0 << false;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << false;
    QTest::newRow("not understood") << QStringList{"--colour", "red"} << 2 << false;
    QTest::newRow("--convert, not understood") << QStringList{"--convert", "--colour", "nosuchcolour", "in.png"} << 2
                                                << true;
    QTest::newRow("--convert after --") << QStringList{"--version", "--", "--convert"} << 0 << false;
}

// A start that converts nothing starts no converter unless it asks for a conversion; one that
// asks and then converts nothing ends the converter started for it, and collects it before it
// ends itself: nothing is left running or waiting to be collected.
void TestCommandLine::noConverterLeftBehind()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, converting);

    Sandbox sandbox;
    // What the program leaves behind, running or not collected, becomes this test's child.
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    const auto notReaper = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });

    const Result result = run(sandbox, arguments, loggingConverter(sandbox));

    QCOMPARE(result.exitCode, exitCode);
    // The converter started for a conversion, which may have gone before it wrote its line;
    // none for a start that asks for none.
    QVERIFY(starts(sandbox).size() <= (converting ? 1 : 0));
    const QStringList left = leftBehind();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
}

// Installed without the command line's program, the starter says so and ends the converter it
// started: the only words of its own.
void TestCommandLine::starterWithoutCommandLine()
{
    Sandbox sandbox;
    const QString alone = sandbox.path("app/vitrello");
    QVERIFY(QDir().mkpath(sandbox.path("app")));
    QVERIFY(QFile::copy(m_program, alone));
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    const auto notReaper = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });

    QProcess program;
    program.setProcessEnvironment(environment(loggingConverter(sandbox)));
    program.setWorkingDirectory(sandbox.path());
    program.start(alone, {"--convert", "in.png"});
    QVERIFY(program.waitForFinished(30000));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(said.startsWith(QLatin1String("vitrello: ")) && said.contains(sandbox.path("app/vitrello-console"))
                 && said.contains(QLatin1String("Install Vitrello again.")),
             qPrintable(said));
    // The converter started for it, which may have gone before it wrote its line.
    QVERIFY(starts(sandbox).size() <= 1);
    const QStringList left = leftBehind();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
}

// Whether the starter started it or the command line (which handles stop signals of its own and
// holds every signal while it starts a converter), a converter starts with no signal held: a
// stop or the end of its program reaches it as it would any program.
void TestCommandLine::convertersStartWithNoSignalHeld()
{
    Sandbox sandbox;
    const ScopedEnv twoAtATime("VITRELLO_JOBS", "2");
    draw(sandbox, {"in/1.png=white", "in/2.png=white", "in/3.png=white"});
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    // For every file, what its converter ($PPID) holds; then the real conversion.
    const StandInConverter converter(sandbox, "#!/bin/sh\ngrep '^SigBlk:' /proc/$PPID/status >> \""
                                                  + QFile::encodeName(sandbox.path("held")) + "\"\nexit 100\n");

    const Result result = run(sandbox, {"--convert", "--output", "out", "in/1.png", "in/2.png", "in/3.png"});

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("converted: 3, failed: 0\n"));
    const QList<QByteArray> held = readBytes(sandbox.path("held")).trimmed().split('\n');
    QCOMPARE(held.size(), 3);
    for (const QByteArray &line : held)
        QCOMPARE(line.simplified(), QByteArray("SigBlk: 0000000000000000"));
}

void TestCommandLine::settingsUntouched_data()
{
    QTest::addColumn<QByteArray>("stored"); // the settings file before the run; empty: none

    QTest::newRow("no settings yet") << QByteArray();
    // Were they used, the patch would go too, or the white would stay.
    QTest::newRow("stored red, beside, tolerance 100")
        << QByteArray("[Vitrello]\nCombo1=12\nOption1=False\nOption2=True\nTolerance=100\nOutput Folder=/tmp\n");
    QTest::newRow("stored custom colour of the patch")
        << QByteArray("[Vitrello]\nCombo1=17\nCustom%20Color=#123456\n");
}

void TestCommandLine::settingsUntouched()
{
    QFETCH(QByteArray, stored);

    Sandbox sandbox;
    if (!stored.isEmpty())
        writeBytes(sandbox.settingsFile(), stored);
    draw(sandbox, {"in/a.png=white"});
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));

    const Result result = run(sandbox, {"--convert", "--output", "out", "in/a.png"});

    QCOMPARE(result.exitCode, 0);
    const QString fault = transparencyFault(sandbox.path("in/a.png"), sandbox.path("out/a.png"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QStringList config =
        QDir(sandbox.configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (stored.isEmpty()) {
        QCOMPARE(config, QStringList());
    } else {
        QCOMPARE(config, QStringList({QFileInfo(sandbox.settingsFile()).fileName()}));
        QCOMPARE(readBytes(sandbox.settingsFile()), stored);
    }
}

// A person at a terminal sees a line that is drawn over for every file and cleared before the
// summary; standard error is a terminal here, standard output is not.
void TestCommandLine::progressOnlyOnATerminal()
{
    Sandbox sandbox;
    draw(sandbox, {"in/a.png=white", "in/b.png=white"});
    int terminal = -1;
    int errorEnd = -1;
    QVERIFY(::openpty(&terminal, &errorEnd, nullptr, nullptr, nullptr) == 0);

    const Result result = run(sandbox, {"--convert", "--beside", "in/a.png", "in/b.png"}, QString(), errorEnd);
    ::close(errorEnd);
    QByteArray shown;
    char buffer[4096];
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, got);
    ::close(terminal);

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("converted: 2, failed: 0\n"));
    for (const char *line : {"\r\x1b[K 50% Processing: a.png", "\r\x1b[K100% Processing: b.png"})
        QVERIFY2(shown.contains(line), shown.toPercentEncoding().constData());
    QVERIFY2(shown.endsWith("\r\x1b[K"), shown.toPercentEncoding().constData());
    QVERIFY2(!shown.contains('\n'), shown.toPercentEncoding().constData());
}

void TestCommandLine::stoppedInTheMiddle_data()
{
    QTest::addColumn<int>("signal");
    // Sent to the program's whole process group, as a terminal sends Ctrl+C and a job runner
    // (GNU parallel) ends a job: the converters must not take it as theirs, or their files are
    // reported failed before the program stops the run.
    QTest::addColumn<bool>("toGroup");

    QTest::newRow("Ctrl+C") << int(SIGINT) << false;
    QTest::newRow("kill") << int(SIGTERM) << false;
    QTest::newRow("terminal closed") << int(SIGHUP) << false;
    QTest::newRow("Ctrl+C at a terminal, to the group") << int(SIGINT) << true;
    QTest::newRow("job ended by a job runner, to the group") << int(SIGTERM) << true;
}

// Stopped while a converter works on a file, the program stops that converter and removes its
// temporary file before it ends, with the shell's code for that signal; an older result stays.
// Nothing is reported of the file, not even as failed.
void TestCommandLine::stoppedInTheMiddle()
{
    QFETCH(int, signal);
    QFETCH(bool, toGroup);

    Sandbox sandbox;
    draw(sandbox, {"in/a.png=white", "out/a.png=black"});
    const QByteArray olderResult = readBytes(sandbox.path("out/a.png"));
    const QString marker = sandbox.path("standin/converting");
    // A stop signal that reaches the converter leaves this behind.
    const QString signalled = sandbox.path("signalled");
    // The stand-in converter says that it works (and which process it is), then works on.
    const StandInConverter converter(sandbox, "#!/bin/sh\ntrap 'touch \"" + QFile::encodeName(signalled)
                                                  + "\"' INT TERM HUP\necho $PPID > \"" + QFile::encodeName(marker)
                                                  + ".new\" && mv \"" + QFile::encodeName(marker) + ".new\" \""
                                                  + QFile::encodeName(marker) + "\"\nsleep 30\n");
    QFileSystemWatcher watcher({sandbox.path("standin")});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);

    QProcess program;
    program.setProcessEnvironment(environment());
    program.setWorkingDirectory(sandbox.path());
    if (toGroup)
        program.setChildProcessModifier([] { ::setpgid(0, 0); });
    // In JSON, a file reported failed would show on standard output.
    const QStringList json = toGroup ? QStringList({"--json"}) : QStringList();
    program.start(m_program, QStringList({"--convert"}) + json + QStringList({"--output", "out", "in/a.png"}));
    while (!QFileInfo::exists(marker))
        QVERIFY(changed.wait(30000));
    const qint64 converterProcess = readBytes(marker).trimmed().toLongLong();
    // The temporary output is being written, without a name.
    QCOMPARE(QDir(sandbox.path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"a.png"}));

    ::kill(toGroup ? -pid_t(program.processId()) : pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(30000));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + signal);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QVERIFY(program.readAllStandardError().startsWith("vitrello: stopped"));
    QVERIFY(processGone(converterProcess));
    QVERIFY(!QFileInfo::exists(signalled));
    QCOMPARE(QDir(sandbox.path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"a.png"}));
    QCOMPARE(readBytes(sandbox.path("out/a.png")), olderResult);
}

void TestCommandLine::killedInTheMiddle_data()
{
    QTest::addColumn<bool>("named"); // as on a file system that cannot make files without a name

    QTest::newRow("temporary output without a name") << false;
    QTest::newRow("named temporary output, cleared by the next run") << true;
}

// Killed outright while a converter works on a big picture, the program can clean up nothing
// itself: its converters end at once all the same, killed by the system as their program
// went, and nothing half written shows in the output folder beside the older result. Where
// the temporary output had to have a name, the next run into that folder removes it.
void TestCommandLine::killedInTheMiddle()
{
    QFETCH(bool, named);

    Sandbox sandbox;
    const ScopedEnv namedOutputs("VITRELLO_NAMED_TEMPORARY", named ? QByteArray("1") : QByteArray());
    QDir(sandbox.path()).mkpath(QStringLiteral("in"));
    // Big enough to keep a converter busy for a while, small enough for the memory ImageMagick
    // may use on Debian as installed (the converter keeps no pixels on disk): 11.6 megapixels.
    QCOMPARE(QProcess::execute(imageMagick(), {"-size", "3400x3400", "xc:white", "-fill", "#123456", "-draw",
                                               "rectangle 10,10 99,99", sandbox.path("in/big.png")}),
             0);
    draw(sandbox, {"in/small.png=white", "out/big.png=black"});
    const QByteArray olderResult = readBytes(sandbox.path("out/big.png"));
    // The converter reading the picture is the moment: the program itself only opens it.
    const int reads = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(reads >= 0 && ::inotify_add_watch(reads, QFile::encodeName(sandbox.path("in/big.png")), IN_ACCESS) >= 0);
    QSocketNotifier readNotifier(reads, QSocketNotifier::Read);
    QSignalSpy read(&readNotifier, &QSocketNotifier::activated);
    // The converters, orphaned, become this test's children, so that it learns how they ended.
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    const auto notReaper = qScopeGuard([reads] {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        ::close(reads);
    });

    QProcess program;
    program.setProcessEnvironment(environment());
    program.setWorkingDirectory(sandbox.path());
    program.start(m_program, {"--convert", "--output", "out", "in/big.png"});
    QVERIFY(read.wait(60000));
    const QList<pid_t> converters = converterChildren(program.processId());
    QVERIFY(!converters.isEmpty());
    QList<int> handles;
    for (const pid_t converter : converters)
        handles.append(int(::syscall(SYS_pidfd_open, converter, 0)));
    ::kill(pid_t(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished(30000));

    // A converter left to itself would work on for seconds and then end of its own accord.
    const QDeadlineTimer deadline(10000);
    for (int i = 0; i < converters.size(); ++i) {
        QVERIFY2(handles.at(i) >= 0 && endsBefore(handles.at(i), deadline),
                 qPrintable(QString::number(converters.at(i))));
        int status = 0;
        QCOMPARE(::waitpid(converters.at(i), &status, WNOHANG), converters.at(i));
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ::close(handles.at(i));
    }
    QStringList left = entries(sandbox.path("out"));
    if (named) {
        QCOMPARE(left.size(), 2);
        const QRegularExpression ours(QStringLiteral("^\\.vitrello-[A-Za-z0-9]{6}\\.png$"));
        QVERIFY2(ours.match(left.takeFirst()).hasMatch(), qPrintable(entries(sandbox.path("out")).join(QLatin1Char(' '))));
    }
    QCOMPARE(left, QStringList({"big.png"}));
    QCOMPARE(readBytes(sandbox.path("out/big.png")), olderResult);

    const Result next = run(sandbox, {"--convert", "--output", "out", "in/small.png"});

    QCOMPARE(next.exitCode, 0);
    QCOMPARE(entries(sandbox.path("out")), QStringList({"big.png", "small.png"}));
    QCOMPARE(readBytes(sandbox.path("out/big.png")), olderResult);
    QVERIFY(transparencyFault(sandbox.path("in/small.png"), sandbox.path("out/small.png")).isEmpty());
}

void TestCommandLine::namesWithControlCharacters_data()
{
    QTest::addColumn<QString>("name");   // of a JPEG, whose result is saved as PNG
    QTest::addColumn<QString>("quoted"); // the name within $'...'; empty: printed as it is

    QTest::newRow("line feed faking the summary")
        << QStringLiteral("a\nconverted: 9, failed: 0\nb") << QStringLiteral("a\\nconverted: 9, failed: 0\\nb");
    QTest::newRow("carriage return") << QStringLiteral("c\rfailed: x") << QStringLiteral("c\\rfailed: x");
    QTest::newRow("escape sequence") << QStringLiteral("d\x1b[2Je") << QStringLiteral("d\\033[2Je");
    QTest::newRow("tab") << QStringLiteral("f\tg") << QStringLiteral("f\\tg");
    QTest::newRow("quote and backslash beside a line feed")
        << QStringLiteral("h'i\\j\nk") << QStringLiteral("h\\'i\\\\j\\nk");
    QTest::newRow("next line, a control beyond ASCII") << QStringLiteral("l\u0085m") << QStringLiteral("l\\302\\205m");
    QTest::newRow("blanks and a quote alone: as it is") << QStringLiteral("n o'p") << QString();
}

// Every line the command line prints keeps a name that holds control characters on its line
// and in view: quoted as a shell quotes it, so that the shell gives the name back. The
// progress line on a terminal too stays one line.
void TestCommandLine::namesWithControlCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);

    Sandbox sandbox;
    // Drawn under a plain name: ImageMagick reads brackets in a name as a frame choice.
    draw(sandbox, {"in/plain.jpg=white"});
    QVERIFY(QFile::rename(sandbox.path("in/plain.jpg"), sandbox.path("in/" + name + ".jpg")));
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    const auto shown = [&](const QString &path, const QString &suffix) {
        return quoted.isEmpty() ? sandbox.path(path + name + suffix)
                                : QLatin1String("$'") + sandbox.path(path + quoted + suffix) + QLatin1Char('\'');
    };
    int terminal = -1;
    int errorEnd = -1;
    QVERIFY(::openpty(&terminal, &errorEnd, nullptr, nullptr, nullptr) == 0);

    const Result result = run(sandbox, {"--convert", "--output", "out", "in/" + name + ".jpg", "in/" + name + ".png"},
                              QString(), errorEnd);
    ::close(errorEnd);
    QByteArray progress;
    char buffer[4096];
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        progress.append(buffer, got);
    ::close(terminal);

    QCOMPARE(result.exitCode, 1);
    const QString gone = shown("in/", ".png");
    QCOMPARE(result.out, QStringLiteral("failed: %1: file not found\nsaved as PNG: %2 -> %3\nconverted: 1, failed: 1\n")
                             .arg(gone, shown("in/", ".jpg"), shown("out/", ".png")));
    // A shell reads the quoted name back as the name itself.
    if (!quoted.isEmpty()) {
        QProcess shell;
        shell.start(QStringLiteral("bash"), {"-c", "printf %s " + gone});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.readAllStandardOutput(), QFile::encodeName(sandbox.path("in/" + name + ".png")));
    }
    // The progress line is drawn over and over on one line: no control character but its own.
    progress.replace("\r\x1b[K", "");
    for (const char c : std::as_const(progress))
        QVERIFY2(uchar(c) >= 0x20 && c != 0x7f, progress.toPercentEncoding().constData());
    QVERIFY2(progress.contains("Processing: "), progress.toPercentEncoding().constData());
    QVERIFY(QFileInfo::exists(sandbox.path("out/" + name + ".png")));
}

void TestCommandLine::namesQuotedApart_data()
{
    QTest::addColumn<QByteArrayList>("names"); // the pictures in in/, their names as bytes
    QTest::addColumn<QStringList>("lines");    // the summary's lines but the last, {root} for the sandbox

    const QString notText = QStringLiteral(": its name is not UTF-8 text, so it cannot be opened");
    QTest::newRow("two names that are not UTF-8, one byte apart")
        << QByteArrayList{"bad\xff.png", "bad\xfe.png"}
        << QStringList{"failed: $'{root}/in/bad\\xfe.png'" + notText, "failed: $'{root}/in/bad\\xff.png'" + notText};
    QTest::newRow("not UTF-8 beside a line feed")
        << QByteArrayList{"caf\xe9\nb.png"} << QStringList{"failed: $'{root}/in/caf\\xe9\\nb.png'" + notText};
    QTest::newRow("a line feed") << QByteArrayList{"a\nb.jpg"}
                                 << QStringList{"saved as PNG: $'{root}/in/a\\nb.jpg' -> $'{root}/out/a\\nb.png'"};
    QTest::newRow("a plain name stays as it is")
        << QByteArrayList{"plain ü.jpg"} << QStringList{"saved as PNG: {root}/in/plain ü.jpg -> {root}/out/plain ü.png"};
}

// A name is bytes. Printed as a terminal shows them, names that are not UTF-8 text would look
// alike; every line quotes them as a shell does, \xff for such a byte, and the shell gives
// the name back. Here the names come from a folder walk, which hands them over as they are.
void TestCommandLine::namesQuotedApart()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QStringList, lines);

    Sandbox sandbox;
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    const QByteArray in = QFile::encodeName(sandbox.path("in/"));
    // Qt cannot name the files to remove them with the sandbox.
    const auto removeIn = qScopeGuard([&] { QProcess::execute(QStringLiteral("rm"), {"-rf", sandbox.path("in")}); });
    for (const QByteArray &name : names) {
        draw(sandbox, {name.endsWith(".jpg") ? "in/plain.jpg=white" : "in/plain.png=white"});
        QVERIFY(::rename(QFile::encodeName(sandbox.path(name.endsWith(".jpg") ? "in/plain.jpg" : "in/plain.png"))
                             .constData(),
                         (in + name).constData())
                == 0);
    }
    int terminal = -1;
    int errorEnd = -1;
    QVERIFY(::openpty(&terminal, &errorEnd, nullptr, nullptr, nullptr) == 0);

    const Result result = run(sandbox, {"--convert", "--output", "out", "in"}, QString(), errorEnd);
    ::close(errorEnd);
    QByteArray progress;
    char buffer[4096];
    ::fcntl(terminal, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        progress.append(buffer, got);
    ::close(terminal);

    QStringList expected = lines;
    expected.replaceInStrings(QStringLiteral("{root}"), sandbox.path());
    const qsizetype failed = expected.filter(QRegularExpression(QStringLiteral("^failed: "))).size();
    QStringList printed = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!printed.isEmpty());
    QCOMPARE(printed.takeLast(), QStringLiteral("converted: %1, failed: %2").arg(names.size() - failed).arg(failed));
    printed.sort();
    expected.sort();
    QCOMPARE(printed, expected);
    QCOMPARE(result.exitCode, failed > 0 ? 1 : 0);

    // A shell reads each quoted name back as the name's bytes.
    for (const QString &line : std::as_const(expected)) {
        const QRegularExpressionMatch quoted = QRegularExpression(QStringLiteral("^[^$]*(\\$'[^ ]*')")).match(line);
        if (!quoted.hasMatch())
            continue;
        QProcess shell;
        shell.start(QStringLiteral("bash"), {"-c", "printf %s " + quoted.captured(1)});
        QVERIFY(shell.waitForFinished(30000));
        const QByteArray bytes = shell.readAllStandardOutput();
        QVERIFY2(names.contains(bytes.mid(in.size())) && bytes.startsWith(in), bytes.toPercentEncoding().constData());
    }
    // The progress line quotes them too, and stays one line.
    progress.replace("\r\x1b[K", "");
    for (const char c : std::as_const(progress))
        QVERIFY2(uchar(c) >= 0x20 && c != 0x7f && c != '\xff' && c != '\xfe' && c != '\xe9',
                 progress.toPercentEncoding().constData());
    if (names.first().startsWith("bad"))
        QVERIFY2(progress.contains("Processing: bad$'\\xff'.png") && progress.contains("Processing: bad$'\\xfe'.png"),
                 progress.constData());
}

void TestCommandLine::folderArgumentsAccountForEveryFile_data()
{
    QTest::addColumn<QByteArrayList>("files"); // pictures below in/, names as bytes
    QTest::addColumn<QString>("unreadable");   // a folder below in/ that cannot be read ("." for in/ itself)
    QTest::addColumn<int>("deepLevels");       // a chain of folders below in/ that goes past the longest path
    QTest::addColumn<QStringList>("converted"); // the files below in/ that are converted
    QTest::addColumn<QStringList>("failed");    // the summary's failed lines, {root} for the sandbox
    QTest::addColumn<QStringList>("skipped");   // the files below in/ that are reported skipped

    const QString notText = QStringLiteral(": its name is not UTF-8 text, so it cannot be opened");
    QTest::newRow("a name that is not UTF-8") << QByteArrayList{"a.png", "bad\xff.png"} << QString() << 0
                                              << QStringList{"a.png"}
                                              << QStringList{"failed: $'{root}/in/bad\\xff.png'" + notText}
                                              << QStringList();
    QTest::newRow("a folder whose name is not UTF-8, holding files")
        << QByteArrayList{"a.png", "dir\xfe/b.png", "dir\xfe/c.png"} << QString() << 0 << QStringList{"a.png"}
        << QStringList{"failed: $'{root}/in/dir\\xfe/b.png'" + notText,
                       "failed: $'{root}/in/dir\\xfe/c.png'" + notText}
        << QStringList();
    QTest::newRow("a folder whose name holds a line feed") << QByteArrayList{"x\ny/b.png"} << QString() << 0
                                                           << QStringList{"x\ny/b.png"} << QStringList()
                                                           << QStringList();
    QTest::newRow("lock files left out, reported skipped")
        << QByteArrayList{"~x.png", "a.png", "sub/~y.png"} << QString() << 0 << QStringList{"a.png"} << QStringList()
        << QStringList{"~x.png", "sub/~y.png"};
    QTest::newRow("nothing but a lock file") << QByteArrayList{"~x.png"} << QString() << 0 << QStringList()
                                             << QStringList() << QStringList{"~x.png"};
    QTest::newRow("a lock file beside a folder that cannot be read")
        << QByteArrayList{"~x.png", "locked/b.png"} << QStringLiteral("locked") << 0 << QStringList()
        << QStringList{"failed: {root}/in/locked: this folder cannot be read: Permission denied"}
        << QStringList{"~x.png"};
    QTest::newRow("a tree deeper than the longest path")
        << QByteArrayList{"a.png"} << QString() << 24 << QStringList{"a.png"} << QStringList() << QStringList();
    QTest::newRow("a folder that cannot be read")
        << QByteArrayList{"a.png", "locked/b.png", "locked/c.png"} << QStringLiteral("locked") << 0
        << QStringList{"a.png"}
        << QStringList{"failed: {root}/in/locked: this folder cannot be read: Permission denied"} << QStringList();
    QTest::newRow("the folder given cannot be read")
        << QByteArrayList{"a.png"} << QStringLiteral(".") << 0 << QStringList()
        << QStringList{"failed: {root}/in: this folder cannot be read: Permission denied"} << QStringList();
}

// Every file below a folder of the command line is accounted for, in the summary, in the JSON
// lines and in the exit code: converted, failed with its reason, whatever its name or depth, or
// skipped as a lock file, which fails nothing. The program runs as an ordinary user, for whom
// an unreadable folder is unreadable.
void TestCommandLine::folderArgumentsAccountForEveryFile()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QString, unreadable);
    QFETCH(int, deepLevels);
    QFETCH(QStringList, converted);
    QFETCH(QStringList, failed);
    QFETCH(QStringList, skipped);

    Sandbox sandbox;
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    QDir(sandbox.path()).mkpath(QStringLiteral("in"));
    const QByteArray in = QFile::encodeName(sandbox.path("in/"));
    // Qt cannot name the files to remove them with the sandbox.
    const auto removeIn = qScopeGuard([&] { QProcess::execute(QStringLiteral("rm"), {"-rf", sandbox.path("in")}); });
    draw(sandbox, {"picture.png=white"});
    const QByteArray picture = readBytes(sandbox.path("picture.png"));
    for (const QByteArray &file : files) {
        const qsizetype slash = file.lastIndexOf('/');
        if (slash > 0)
            ::mkdir((in + file.left(slash)).constData(), 0755);
        QFile::copy(sandbox.path("picture.png"), sandbox.path("in/plain.png"));
        QVERIFY(::rename(QFile::encodeName(sandbox.path("in/plain.png")).constData(), (in + file).constData()) == 0);
    }
    QStringList inputs = withFolder(sandbox.path("in"), converted);
    skipped = withFolder(sandbox.path("in"), skipped);
    failed.replaceInStrings(QStringLiteral("{root}"), sandbox.path());
    std::optional<DeepChain> chain;
    if (deepLevels > 0) {
        // Each folder is named as far as the system names paths; a folder beyond that fails
        // itself, and a file whose own path is beyond it fails alone.
        chain.emplace(sandbox.path("in"), deepLevels, picture);
        for (qsizetype level = 0; level < chain->paths().size(); ++level) {
            const QString folder = chain->paths().at(level);
            const QString file = chain->files().at(level);
            if (QFile::encodeName(folder).size() + 1 >= 4096) {
                failed << QStringLiteral("failed: %1: path too long").arg(folder);
                break;
            }
            if (QFile::encodeName(file).size() >= 4096)
                failed << QStringLiteral("failed: %1: path too long").arg(file);
            else
                inputs << file;
        }
        QVERIFY(inputs.size() > 10 && inputs.size() < deepLevels);
    }
    const QByteArray locked = unreadable.isEmpty() ? QByteArray() : in + QFile::encodeName(unreadable);
    if (!locked.isEmpty())
        QVERIFY(::chmod(locked.constData(), 0) == 0);
    const auto restore = qScopeGuard([&] {
        if (!locked.isEmpty())
            ::chmod(locked.constData(), 0755);
    });

    const Result result = run(sandbox, {"--convert", "--output", "out", "in"}, QString(), -1, QByteArray(), true);
    if (result.exitCode == kNoOrdinaryUser)
        QSKIP("Running as root, and root's override of file permissions cannot be given up here.");

    // What the walk could not hand over comes first, then the run's own failures.
    QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // Skipped files are counted, each of them with no line of its own.
    QString counts = QStringLiteral("converted: %1, failed: %2").arg(inputs.size()).arg(failed.size());
    if (!skipped.isEmpty())
        counts += QStringLiteral(", skipped: %1").arg(skipped.size());
    QCOMPARE(lines.takeLast(), counts);
    QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()), QSet<QString>(failed.cbegin(), failed.cend()));
    QCOMPARE(lines.size(), failed.size());
    QCOMPARE(result.exitCode, failed.isEmpty() ? 0 : 1);
    QStringList results;
    for (const QString &input : std::as_const(inputs)) {
        const QString output = sandbox.path("out/") + QFileInfo(input).fileName();
        results.append(QFileInfo(output).fileName());
        const QString fault = transparencyFault(input, output);
        QVERIFY2(fault.isEmpty(), qPrintable(input + QLatin1String(": ") + fault));
    }
    results.sort();
    QCOMPARE(entries(sandbox.path("out")), results);

    // The JSON lines tell the same: a line for each file, and the same counts.
    const Result json =
        run(sandbox, {"--convert", "--output", "out", "--json", "in"}, QString(), -1, QByteArray(), true);
    QCOMPARE(json.exitCode, result.exitCode);
    const QList<QByteArray> reported = json.outBytes.split('\n');
    QCOMPARE(reported.count(QByteArray()), 1); // after the last line
    qsizetype failedLines = 0;
    for (const QByteArray &line : reported)
        failedLines += line.contains("\"status\":\"failed\"") ? 1 : 0;
    QCOMPARE(failedLines, failed.size());
    for (const QString &file : std::as_const(skipped)) {
        const QByteArray line = "{\"input\":\"" + file.toUtf8()
                                + "\",\"output\":null,\"status\":\"skipped\",\"reason\":\"names beginning with ~ "
                                  "(lock and backup files) are left out of folders\",\"savedAsPng\":false}";
        QVERIFY2(reported.contains(line), line.constData());
    }
    QCOMPARE(reported.size(), inputs.size() + failed.size() + skipped.size() + 2);
    QCOMPARE(reported.at(reported.size() - 2),
             QStringLiteral("{\"summary\":true,\"converted\":%1,\"failed\":%2,\"skipped\":%3}")
                 .arg(inputs.size())
                 .arg(failed.size())
                 .arg(skipped.size())
                 .toUtf8());
}

void TestCommandLine::filesFrom_data()
{
    QTest::addColumn<QByteArray>("list");       // the list's bytes
    QTest::addColumn<bool>("fromStandardInput"); // "-", else the file "list"
    QTest::addColumn<QStringList>("extra");     // more arguments
    QTest::addColumn<QStringList>("converted"); // inputs whose result is in out/

    QTest::newRow("one a line") << QByteArray("in/a.png\nin/b c.png\n") << false << QStringList()
                                << QStringList{"in/a.png", "in/b c.png"};
    QTest::newRow("last line without its line feed, empty lines passed over")
        << QByteArray("\n\nin/a.png\n\nin/b c.png") << false << QStringList() << QStringList{"in/a.png", "in/b c.png"};
    QTest::newRow("NUL-separated, a name with a line feed")
        << QByteArray("in/a.png\0in/d\ne.png\0", 20) << false << QStringList{"-0"}
        << QStringList{"in/a.png", "in/d\ne.png"};
    QTest::newRow("--null, no NUL after the last") << QByteArray("in/d\ne.png\0in/a.png", 19) << false
                                                   << QStringList{"--null"} << QStringList{"in/d\ne.png", "in/a.png"};
    QTest::newRow("standard input, one a line") << QByteArray("in/a.png\nin/b c.png\n") << true << QStringList()
                                                << QStringList{"in/a.png", "in/b c.png"};
    QTest::newRow("standard input, NUL-separated")
        << QByteArray("in/d\ne.png\0in/b c.png\0", 21) << true << QStringList{"-0"}
        << QStringList{"in/d\ne.png", "in/b c.png"};
    QTest::newRow("with paths of the command line") << QByteArray("in/a.png\n") << false << QStringList{"in/b c.png"}
                                                    << QStringList{"in/b c.png", "in/a.png"};
    QTest::newRow("a folder in the list is walked") << QByteArray("in/sub\n") << true << QStringList()
                                                    << QStringList{"in/sub/f.png"};
    // Only a folder leaves out the names beginning with "~": named, a lock file is converted.
    QTest::newRow("lock files named in the list and on the command line")
        << QByteArray("in/~g.png\n") << false << QStringList{"in/~h.png"} << QStringList{"in/~h.png", "in/~g.png"};
    QTest::newRow("an empty list") << QByteArray() << false << QStringList() << QStringList();
}

// The paths of a list are converted as if they had been typed, read from a file or from
// standard input; a line feed in a name needs the NUL-separated list.
void TestCommandLine::filesFrom()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, fromStandardInput);
    QFETCH(QStringList, extra);
    QFETCH(QStringList, converted);

    Sandbox sandbox;
    draw(sandbox, {"in/a.png=white", "in/b c.png=white", "in/d\ne.png=white", "in/sub/f.png=white", "in/~g.png=white",
                   "in/~h.png=white"});
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    if (!fromStandardInput)
        sandbox.writeFile(QStringLiteral("list"), list);
    const QStringList arguments =
        QStringList{"--convert", "--output", "out", "--files-from", fromStandardInput ? "-" : "list"} + extra;

    const Result result = run(sandbox, arguments, QString(), -1, fromStandardInput ? list : QByteArray());

    QCOMPARE(result.exitCode, 0);
    // Without a file to convert there is no summary, as for folders without one.
    QCOMPARE(result.out, converted.isEmpty() ? QString() : QStringLiteral("converted: %1, failed: 0\n").arg(converted.size()));
    QStringList results;
    for (const QString &input : converted) {
        const QString output = QLatin1String("out/") + QFileInfo(input).fileName();
        results.append(QFileInfo(output).fileName());
        const QString fault = transparencyFault(sandbox.path(input), sandbox.path(output));
        QVERIFY2(fault.isEmpty(), qPrintable(input + QLatin1String(": ") + fault));
    }
    results.sort();
    QCOMPARE(entries(sandbox.path("out")), results);
}

void TestCommandLine::jsonCarriesNamesExactly_data()
{
    QTest::addColumn<QByteArray>("name"); // the file name's bytes, without ".png"
    QTest::addColumn<QByteArray>("json"); // how the report writes it

    QTest::newRow("plain") << QByteArray("plain") << QByteArray("plain");
    QTest::newRow("line feed and carriage return") << QByteArray("a\nb\rc") << QByteArray("a\\nb\\rc");
    QTest::newRow("double quote and backslash") << QByteArray("say \"hi\"\\now") << QByteArray("say \\\"hi\\\"\\\\now");
    QTest::newRow("tab, escape, delete, a C0 control")
        << QByteArray("t\tu\x1b[2Jv\x7fw\x01") << QByteArray("t\\tu\\u001b[2Jv\\u007fw\\u0001");
    QTest::newRow("next line and line separator")
        << QByteArray("x\xc2\x85y\xe2\x80\xa8z") << QByteArray("x\\u0085y\\u2028z");
    QTest::newRow("letters beyond ASCII as UTF-8")
        << QByteArray("caf\xc3\xa9 \xf0\x9f\x8e\xa8") << QByteArray("caf\xc3\xa9 \xf0\x9f\x8e\xa8");
    QTest::newRow("a Latin-1 byte, not UTF-8") << QByteArray("gr\xfcn") << QByteArray("gr\\udcfcn");
    QTest::newRow("a cut sequence, a stray continuation byte")
        << QByteArray("\xc3(\x80") << QByteArray("\\udcc3(\\udc80");
    QTest::newRow("an overlong slash") << QByteArray("a\xc0\xafz") << QByteArray("a\\udcc0\\udcafz");
}

// A script gets every name back byte for byte from the JSON lines, whatever it holds: here
// Python reads the line and turns the name back into bytes as it does for any file name. A
// name that is not UTF-8 text cannot be handed to the system, so its file fails, named.
void TestCommandLine::jsonCarriesNamesExactly()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, json);

    Sandbox sandbox;
    draw(sandbox, {"in/plain.png=white"});
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));
    const QByteArray input = QFile::encodeName(sandbox.path("in/")) + name + ".png";
    if (name != "plain")
        QVERIFY(::rename(QFile::encodeName(sandbox.path("in/plain.png")).constData(), input.constData()) == 0);
    const bool isText = QFile::encodeName(QFile::decodeName(input)) == input;

    const Result result = run(sandbox, {"--convert", "--output", "out", "--json", "--files-from", "-", "-0"},
                              QString(), -1, input + '\0');

    const QByteArray root = QFile::encodeName(sandbox.path());
    const QByteArray inputJson = "\"" + root + "/in/" + json + ".png\"";
    const QByteArray expected =
        isText ? "{\"input\":" + inputJson + ",\"output\":\"" + root + "/out/" + json
                     + ".png\",\"status\":\"converted\",\"reason\":null,\"savedAsPng\":false}\n"
                     "{\"summary\":true,\"converted\":1,\"failed\":0,\"skipped\":0}\n"
               : "{\"input\":" + inputJson
                     + ",\"output\":null,\"status\":\"failed\",\"reason\":\"its name is not UTF-8 text, so it cannot be "
                       "opened\",\"savedAsPng\":false}\n"
                       "{\"summary\":true,\"converted\":0,\"failed\":1,\"skipped\":0}\n";
    QCOMPARE(result.outBytes, expected);
    QCOMPARE(result.exitCode, isText ? 0 : 1);
    QCOMPARE(result.err, QString());

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {"-c", "import json, os, sys\n"
                        "sys.stdout.buffer.write(os.fsencode(json.loads(sys.stdin.readline())['input']))"});
    python.write(result.outBytes);
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.readAllStandardOutput(), input);
    if (isText) {
        const QString output = QFile::decodeName(root + "/out/" + name + ".png");
        QVERIFY(transparencyFault(QFile::decodeName(input), output).isEmpty());
    } else {
        QCOMPARE(entries(sandbox.path("out")), QStringList());
    }
}

// One line for every file as it is done, in the order they are done, then the one for the
// run: converted, failed with the reason, saved as PNG.
void TestCommandLine::jsonReport()
{
    Sandbox sandbox;
    draw(sandbox, {"in/a.png=white", "in/photo.jpg=white"});
    sandbox.writeFile(QStringLiteral("in/notes.png"), "no picture at all\n");
    QDir(sandbox.path()).mkpath(QStringLiteral("out"));

    const Result result = run(sandbox, {"--convert", "--output", "out", "--json", "in/a.png", "in/gone.png",
                                        "in/photo.jpg", "in/notes.png"});

    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QString());
    QStringList lines = result.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeLast(), QStringLiteral("{\"summary\":true,\"converted\":2,\"failed\":2,\"skipped\":0}"));
    lines.sort();
    const QString root = sandbox.path();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("{\"input\":\"%1/in/a.png\",\"output\":\"%1/out/a.png\",\"status\":\"converted\","
                                         "\"reason\":null,\"savedAsPng\":false}").arg(root));
    QCOMPARE(lines.at(1), QStringLiteral("{\"input\":\"%1/in/gone.png\",\"output\":null,\"status\":\"failed\","
                                         "\"reason\":\"file not found\",\"savedAsPng\":false}").arg(root));
    const QString notes = QStringLiteral("{\"input\":\"%1/in/notes.png\",\"output\":null,\"status\":\"failed\","
                                         "\"reason\":\"").arg(root);
    QVERIFY2(lines.at(2).startsWith(notes) && lines.at(2).endsWith(QLatin1String("\",\"savedAsPng\":false}"))
                 && lines.at(2).size() > notes.size() + 21,
             qPrintable(lines.at(2)));
    QCOMPARE(lines.at(3), QStringLiteral("{\"input\":\"%1/in/photo.jpg\",\"output\":\"%1/out/photo.png\","
                                         "\"status\":\"converted\",\"reason\":null,\"savedAsPng\":true}").arg(root));
}

namespace {

// Runs a program with its output dropped; true when it ran and ended with 0.
bool runsQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Mounts a new file system of its own on the folder: "vfat", FAT on an image through a loop
// device, which keeps no extended attributes and makes no file without a name; "ramfs", which
// keeps no extended attributes. False when this machine does not allow it (not root, no loop
// devices, no such file system in the system, no mkfs.vfat).
bool mountWithoutAttributes(const QString &type, const QString &image, const QString &folder)
{
    if (type == QLatin1String("ramfs"))
        return ::mount("vitrello-test", QFile::encodeName(folder).constData(), "ramfs", 0, nullptr) == 0;
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(8 << 20))
        return false;
    file.close();
    return runsQuietly(QStringLiteral("mkfs.vfat"), {image})
           && runsQuietly(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, folder});
}

// Whether the folder's file system keeps the extended attributes of users.
bool keepsAttributes(const QString &folder)
{
    const QString probe = folder + QStringLiteral("/attribute probe");
    writeBytes(probe, "x");
    const bool kept = ::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return kept;
}

} // namespace

void TestCommandLine::skipExisting_data()
{
    // The arguments of two runs after "--convert --output out --json": the first makes out/logo.png
    // (none: nothing does), the second is the one looked at. In between, "by hand" puts a copy
    // of that result's bytes in its place, "emptied" empties it where it is, "changed" draws the
    // input again with another patch, "touched" gives it another modification time, "put back"
    // draws it again and sets its modification time back as it was, "leftover" leaves a half
    // written temporary file of a killed run beside it.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QString>("between");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("fileSystem"); // of out, when one without extended attributes
    QTest::addColumn<bool>("skipped");

    const QStringList a{"--skip-existing", "a/logo.png"};
    QTest::newRow("no result yet") << QStringList() << QString() << a << QString() << false;
    QTest::newRow("a result of the same file with the same choices") << a << QString() << a << QString() << true;
    QTest::newRow("the same, without --skip-existing")
        << a << QString() << QStringList{"a/logo.png"} << QString() << false;
    QTest::newRow("the same choices spelt another way")
        << QStringList{"--colour", "WHITE", "--tolerance", "0", "a/logo.png"} << QString() << a << QString() << true;
    QTest::newRow("a result of the same name from another folder")
        << QStringList{"b/logo.png"} << QString() << a << QString() << false;
    QTest::newRow("a result made with another colour")
        << QStringList{"--colour", "red", "a/logo.png"} << QString() << a << QString() << false;
    QTest::newRow("a result made with another tolerance")
        << QStringList{"--tolerance", "5", "a/logo.png"} << QString() << a << QString() << false;
    QTest::newRow("a result made with the border's colour")
        << QStringList{"--colour", "auto", "a/logo.png"} << QString() << a << QString() << false;
    QTest::newRow("a result made with --trim")
        << QStringList{"--trim", "a/logo.png"} << QString() << a << QString() << false;
    QTest::newRow("a copy of the result made by hand") << a << "by hand" << a << QString() << false;
    QTest::newRow("a result emptied after it was made") << a << "emptied" << a << QString() << false;
    QTest::newRow("the file changed after its result was made") << a << "changed" << a << QString() << false;
    QTest::newRow("the file touched after its result was made") << a << "touched" << a << QString() << false;
    QTest::newRow("the file changed, its modification time put back") << a << "put back" << a << QString() << false;
    // Half written by a killed run: a hidden temporary of ours, which is no result.
    QTest::newRow("half written by a killed run") << QStringList() << "leftover" << a << QString() << false;
    QTest::newRow("half written beside a result of the same file") << a << "leftover" << a << QString() << true;
    // FAT is mounted where the machine allows it, else the program is told to take every file
    // system for one like it.
    QTest::newRow("FAT: a second run converts again") << a << QString() << a << "vfat" << false;
    QTest::newRow("ramfs: a second run converts again") << a << QString() << a << "ramfs" << false;
}

// A file is skipped only when its result is there, not empty, and carries the record of this
// very file, as it is now, and of the same choices: whatever else stands under the result's
// name (a result of another file of that name, another recipe's, a copy made by hand, a result
// of a file that has changed since) is converted again. Where the file system keeps no record
// (FAT), nothing is ever skipped, and the results are made as anywhere else. What a killed run
// left half written is no result; the file is converted, and the leftover goes.
void TestCommandLine::skipExisting()
{
    QFETCH(QStringList, first);
    QFETCH(QString, between);
    QFETCH(QStringList, second);
    QFETCH(QString, fileSystem);
    QFETCH(bool, skipped);

    Sandbox sandbox;
    draw(sandbox, {"a/logo.png=white"});
    sandbox.makeFolder(QStringLiteral("b"));
    QVERIFY(drawImage(sandbox.path("b/logo.png"), QStringLiteral("white"), QStringLiteral("#654321")));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    std::optional<ScopedEnv> noAttributes;
    std::optional<ScopedEnv> namedOutputs;
    const bool mounted =
        !fileSystem.isEmpty() && mountWithoutAttributes(fileSystem, sandbox.path(QStringLiteral("fat.img")), out);
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(out).constData(), MNT_DETACH);
    });
    if (fileSystem == QLatin1String("ramfs") && !mounted)
        QSKIP("ramfs cannot be mounted here.");
    if (fileSystem == QLatin1String("vfat") && !mounted) {
        // The program is told to take every file system for one without extended attributes
        // or files without a name, as FAT is.
        noAttributes.emplace(ResultOrigin::NoAttributesVariable, QByteArray("1"));
        namedOutputs.emplace(JobFolder::NamedOutputVariable, QByteArray("1"));
        qInfo("FAT cannot be mounted here: the program is told no file system keeps extended attributes");
    }
    const bool recorded = fileSystem.isEmpty() && keepsAttributes(out);
    if (skipped && !recorded)
        QSKIP("The file system of the temporary folder keeps no extended attributes of users.");

    const QStringList common{"--convert", "--output", "out", "--json"};
    if (!first.isEmpty())
        QCOMPARE(run(sandbox, common + first).exitCode, 0);
    const QString result = sandbox.path("out/logo.png");
    const QByteArray input = QFile::encodeName(sandbox.path("a/logo.png"));
    QStringList left;
    if (between == QLatin1String("by hand")) {
        const QByteArray bytes = readBytes(result);
        QVERIFY(QFile::remove(result));
        writeBytes(result, bytes);
    } else if (between == QLatin1String("emptied")) {
        QVERIFY(::truncate(QFile::encodeName(result).constData(), 0) == 0);
    } else if (between == QLatin1String("changed")) {
        QVERIFY(drawImage(sandbox.path("a/logo.png"), QStringLiteral("white"), QStringLiteral("#0a0b0c")));
    } else if (between == QLatin1String("touched")) {
        struct stat info;
        QVERIFY(::stat(input.constData(), &info) == 0);
        const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec, (info.st_mtim.tv_nsec + 1) % 1000000000}};
        QVERIFY(::utimensat(AT_FDCWD, input.constData(), times, 0) == 0);
    } else if (between == QLatin1String("put back")) {
        struct stat info;
        QVERIFY(::stat(input.constData(), &info) == 0);
        QVERIFY(drawImage(sandbox.path("a/logo.png"), QStringLiteral("white"), QStringLiteral("#0a0b0c")));
        const timespec times[2] = {info.st_atim, info.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, input.constData(), times, 0) == 0);
    } else if (between == QLatin1String("leftover")) {
        left.append(QStringLiteral(".vitrello-Ab12Cd.png"));
        writeBytes(sandbox.path("out/" + left.first()), "half a pict");
        // Found as the name of a run that uses named temporary files would be.
        if (!namedOutputs)
            namedOutputs.emplace(JobFolder::NamedOutputVariable, QByteArray("1"));
    }
    const QByteArray earlier = QFileInfo::exists(result) ? readBytes(result) : QByteArray();

    const Result run2 = run(sandbox, common + second);

    QCOMPARE(run2.exitCode, 0);
    const QString root = sandbox.path();
    const QString fileLine =
        skipped ? QStringLiteral("{\"input\":\"%1/a/logo.png\",\"output\":\"%1/out/logo.png\",\"status\":\"skipped\","
                                 "\"reason\":\"its result is there already, made from this file as it is now with "
                                 "the same choices\",\"savedAsPng\":false}")
                : QStringLiteral("{\"input\":\"%1/a/logo.png\",\"output\":\"%1/out/logo.png\",\"status\":\"converted\","
                                 "\"reason\":null,\"savedAsPng\":false}");
    QCOMPARE(run2.out, fileLine.arg(root) + QStringLiteral("\n{\"summary\":true,\"converted\":%1,\"failed\":0,"
                                                           "\"skipped\":%2}\n")
                                                .arg(skipped ? 0 : 1)
                                                .arg(skipped ? 1 : 0));
    if (skipped) {
        QCOMPARE(readBytes(result), earlier);
        // Nothing was written in the folder, so its leftovers wait for the next conversion there.
        QStringList expected = QStringList{"logo.png"} + left;
        expected.sort();
        QCOMPARE(entries(out), expected);
    } else {
        const QString fault = transparencyFault(sandbox.path("a/logo.png"), result);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(entries(out), QStringList{"logo.png"});
    }
    // What stands now is known for what it is, where the file system keeps the record: the
    // same run again skips it.
    if (recorded && second.contains(QLatin1String("--skip-existing"))) {
        const Result again = run(sandbox, common + second);
        QVERIFY2(again.out.contains(QLatin1String("\"status\":\"skipped\"")), qPrintable(again.out));
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
