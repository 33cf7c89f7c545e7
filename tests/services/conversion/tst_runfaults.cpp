#include "conversiontestkit.h"

#include "services/conversion/conversionrun.h"
#include "support/userpermissions.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ConversionTestKit;

namespace {

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// The places a run writes in may refuse: the temporary output beside a result, the output path
// itself. Each refusal is told in words that name the place, and leaves nothing behind.
class TestRunFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outputCannotBeWritten_data();
    void outputCannotBeWritten();
    void leftoversOfKilledRuns_data();
    void leftoversOfKilledRuns();
};

void TestRunFaults::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

void TestRunFaults::outputCannotBeWritten_data()
{
    QTest::addColumn<bool>("readOnlyFolder"); // else a folder stands at the output path
    QTest::addColumn<QString>("systemReason");

    // The second file sits in a folder of its own that the process may not write in; the
    // results go beside the originals, so its temporary output cannot be made.
    QTest::newRow("output folder read-only") << true << QStringLiteral("Permission denied");
    // The second file's result cannot be renamed over the folder of that name.
    QTest::newRow("folder at the output path") << false << QStringLiteral("Is a directory");
}

// The file whose result cannot be written fails with a reason that names the place; no
// temporary output stays behind, and the files before and after it convert.
void TestRunFaults::outputCannotBeWritten()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, systemReason);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QString locked = sandbox.makeFolder(QStringLiteral("locked"));
    const QString first = in + QLatin1String("/a.png");
    const QString second = (readOnlyFolder ? locked : in) + QLatin1String("/b.png");
    const QString third = in + QLatin1String("/c.png");
    for (const QString &path : {first, second, third})
        QVERIFY(drawImage(path, QStringLiteral("red")));
    window.addFiles({first, second, third});
    window.chooseColour(QStringLiteral("Red"));
    const auto unlock = qScopeGuard([&] { setMode(locked, 0755); });
    std::optional<UserPermissions> permissions;
    QString place;
    if (readOnlyFolder) {
        window.saveBesideOriginals();
        place = locked;
        QVERIFY(setMode(locked, 0555));
        permissions.emplace();
        if (!permissions->apply())
            QSKIP("Running as root, and root's override of file permissions cannot be given up.");
    } else {
        window.saveInto(out);
        place = out + QLatin1String("/b.png");
        sandbox.writeFile(QStringLiteral("out/b.png/kept"), "a file of the user's");
    }

    window.start();
    permissions.reset();

    ConversionRun *run = &window.run;
    QCOMPARE(run->failedFiles().size(), 1);
    const ConversionBatch::Failure failure = run->failedFiles().first();
    QCOMPARE(failure.input, second);
    QVERIFY2(failure.reason.contains(place) && failure.reason.contains(systemReason), qPrintable(failure.reason));
    QCOMPARE(window.messages().size(), 1);
    QVERIFY(window.messages().first().startsWith(QLatin1String("Done.\n\n")));
    QVERIFY2(window.messages().first().contains(second + QLatin1String(": ") + failure.reason),
             qPrintable(window.messages().first()));
    QCOMPARE(entries(locked), readOnlyFolder ? QStringList{QStringLiteral("b.png")} : QStringList());
    if (readOnlyFolder) {
        QCOMPARE(entries(in), QStringList({"a.png", "a_tr.png", "c.png", "c_tr.png"}));
        QCOMPARE(transparencyFault(first, in + QLatin1String("/a_tr.png")), QString());
        QCOMPARE(transparencyFault(third, in + QLatin1String("/c_tr.png")), QString());
    } else {
        QCOMPARE(entries(in), QStringList({"a.png", "b.png", "c.png"}));
        QCOMPARE(entries(out), QStringList({"a.png", "b.png", "c.png"}));
        QCOMPARE(entries(out + QLatin1String("/b.png")), QStringList{QStringLiteral("kept")});
        QCOMPARE(transparencyFault(first, out + QLatin1String("/a.png")), QString());
        QCOMPARE(transparencyFault(third, out + QLatin1String("/c.png")), QString());
    }
    QCOMPARE(entries(window.tempFolder()), QStringList());
}

void TestRunFaults::leftoversOfKilledRuns_data()
{
    QTest::addColumn<QString>("kind"); // file, held (locked by a conversion at work), link, folder, pipe
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");

    QTest::newRow("ours, left by a run that was killed") << "file" << ".vitrello-Ab3dE9.png" << true;
    QTest::newRow("ours, for a name without extension") << "file" << ".vitrello-Zz09aB" << true;
    QTest::newRow("ours, held by a conversion at work") << "held" << ".vitrello-Held00.png" << false;
    QTest::newRow("a link of our pattern") << "link" << ".vitrello-Link00.png" << false;
    QTest::newRow("a folder of our pattern") << "folder" << ".vitrello-Fold00.png" << false;
    QTest::newRow("a pipe of our pattern") << "pipe" << ".vitrello-Pipe00.png" << false;
    QTest::newRow("five letters: not ours") << "file" << ".vitrello-Ab3dE.png" << false;
    QTest::newRow("not hidden: not ours") << "file" << "vitrello-Ab3dE9.png" << false;
    QTest::newRow("another extension form: not ours") << "file" << ".vitrello-Ab3dE9.png~" << false;
}

// A run that was killed may have left its hidden temporary files in an output folder, where
// the file system needs files to have names. The next run into that folder removes them,
// and nothing else: not what only looks like ours, not what a link of our pattern points to,
// and not the output of a conversion still at work (another Vitrello's, say), which holds it.
void TestRunFaults::leftoversOfKilledRuns()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, removed);

    Sandbox sandbox;
    RunModels window(sandbox);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QString target = sandbox.writeFile(QStringLiteral("elsewhere/picture.png"), "the user's");
    const QString place = out + QLatin1Char('/') + name;
    const QByteArray encoded = QFile::encodeName(place);
    int held = -1;
    if (kind == "file" || kind == "held")
        writeBytes(place, "half written");
    if (kind == "held") {
        held = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    }
    const auto release = qScopeGuard([held] {
        if (held >= 0)
            ::close(held);
    });
    if (kind == "link")
        QVERIFY(QFile::link(target, place));
    if (kind == "folder")
        QVERIFY(QDir().mkdir(place));
    if (kind == "pipe")
        QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);
    QVERIFY(drawImage(in + QLatin1String("/a.png"), QStringLiteral("white")));
    window.addFiles({in + QLatin1String("/a.png")});
    window.saveInto(out);

    window.start();

    QCOMPARE(window.messages(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(transparencyFault(in + QLatin1String("/a.png"), out + QLatin1String("/a.png")), QString());
    struct stat info;
    QCOMPARE(::lstat(encoded.constData(), &info) == 0, !removed);
    QCOMPARE(readBytes(target), QByteArray("the user's"));
}

QTEST_MAIN(TestRunFaults)
#include "tst_runfaults.moc"
