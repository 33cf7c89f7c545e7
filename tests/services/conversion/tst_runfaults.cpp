#include "conversiontestkit.h"

#include "services/conversion/conversionrun.h"
#include "support/userpermissions.h"

#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <optional>
#include <sys/stat.h>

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

QTEST_MAIN(TestRunFaults)
#include "tst_runfaults.moc"
