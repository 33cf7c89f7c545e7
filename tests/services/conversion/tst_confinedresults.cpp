#include "conversiontestkit.h"

#include "core/paths.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/jobfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using namespace ConversionTestKit;

namespace {

// What someone else who may write in a shared folder does to a run, or what the user does.
enum class Attack {
    PlantedFolderLink,     // a link to another folder where "Keep folder structure" puts a sub-folder
    OutputSwapped,         // the output folder moved away and a link put in its place, mid-file
    ResultNameLink,        // a link to another file at a result's name
    OriginalFolderSwapped, // with results beside the originals, their folder swapped for a link, mid-file
    GivenOutputLink,       // the user's own output folder is a link
};

// Every file and folder below a folder, links not followed, with a digest of what each holds.
QMap<QString, QByteArray> digests(const QString &folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray digest = info.isSymLink() ? "link to " + QFile::encodeName(info.symLinkTarget())
                            : info.isDir()   ? QByteArray("folder")
                                             : QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256).toHex();
        digest += ' ' + QByteArray::number(uint(info.permissions()), 16);
        found.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return found;
}

bool isLink(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(0);
}

// Sets the file-creation mask for the scope.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_old;
};

} // namespace

Q_DECLARE_METATYPE(Attack)

// Every result of a run lands in the folder the run opened for it and is no more readable than
// its original, whatever anyone who may write in the folders on the way does meanwhile.
class TestConfinedResults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linkAttacks_data();
    void linkAttacks();
    void permissions_data();
    void permissions();
};

void TestConfinedResults::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

void TestConfinedResults::linkAttacks_data()
{
    QTest::addColumn<Attack>("attack");
    QTest::addColumn<bool>("skipExisting");
    // The files that fail, each as "listed name|a part of its reason"; <out> and <in> stand for
    // the output folder and the originals' folder as the user named them.
    QTest::addColumn<QStringList>("failed");

    QTest::newRow("a link planted below the output folder, folders kept")
        << Attack::PlantedFolderLink << false
        << QStringList{"2024/notes.png|<out>/2024 is a symbolic link, and results are never written through links"};
    QTest::newRow("the output folder swapped for a link while a file converts")
        << Attack::OutputSwapped << false
        << QStringList{"hold.png|cannot write in <out>/: it is no longer the folder that was opened there",
                       "c.png|cannot write in <out>/: it is no longer the folder that was opened there"};
    QTest::newRow("a link at a result's name") << Attack::ResultNameLink << false << QStringList();
    // The link leads to a file newer than the original: that is no result to skip.
    QTest::newRow("a link at a result's name, existing results skipped")
        << Attack::ResultNameLink << true << QStringList();
    // The file that comes after the swap is looked for where the link leads, and is not there.
    QTest::newRow("the originals' folder swapped for a link while a file converts beside them")
        << Attack::OriginalFolderSwapped << false
        << QStringList{"hold.png|cannot write in <in>/: it is no longer the folder that was opened there",
                       "c.png|file not found"};
    QTest::newRow("an output folder that the user gave as a link") << Attack::GivenOutputLink << false << QStringList();
}

// The run converts real pictures on the real converter (the held file's converter waits at a
// gate while the test swaps a folder); the folder that the links lead to is exactly as it was,
// every file that was not attacked converts, and an attacked one fails with the reason.
void TestConfinedResults::linkAttacks()
{
    QFETCH(Attack, attack);
    QFETCH(bool, skipExisting);
    QFETCH(QStringList, failed);

    Sandbox sandbox;
    RunModels window(sandbox);
    window.run.setSkipExisting(skipExisting);
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QString moved = sandbox.path(QStringLiteral("moved"));
    const QString victim = sandbox.makeFolder(QStringLiteral("victim"));

    QStringList listed = {QStringLiteral("a.png"), QStringLiteral("hold.png"), QStringLiteral("c.png")};
    QString originals = in;
    if (attack == Attack::PlantedFolderLink) {
        originals = sandbox.makeFolder(QStringLiteral("scans"));
        listed = {QStringLiteral("2024/notes.png"), QStringLiteral("top.png")};
        sandbox.makeFolder(QStringLiteral("scans/2024"));
        QVERIFY(QFile::link(victim, out + QLatin1String("/2024")));
    }
    for (const QString &name : listed)
        QVERIFY(drawImage(originals + QLatin1Char('/') + name, QStringLiteral("white")));
    // Someone else's folder, with files of the names the run writes, newer than the originals.
    for (const char *name : {"notes.png", "hold.png", "hold_tr.png", "deep/a.png"})
        sandbox.writeFile(QStringLiteral("victim/") + QLatin1String(name), "the victim's " + QByteArray(name));
    QVERIFY(::chmod(QFile::encodeName(victim + QLatin1String("/notes.png")).constData(), 0600) == 0);
    const QString copies = sandbox.makeFolder(QStringLiteral("before"));
    for (const QString &name : listed)
        QVERIFY(QFile::copy(originals + QLatin1Char('/') + name, copies + QLatin1Char('/') + GetFileNamePart(name)));
    if (attack == Attack::ResultNameLink)
        QVERIFY(QFile::link(victim + QLatin1String("/hold.png"), out + QLatin1String("/hold.png")));
    window.files.append(withFolder(originals, listed), originals + QLatin1Char('/'));
    QString given = out;
    if (attack == Attack::GivenOutputLink) {
        given = sandbox.path(QStringLiteral("web"));
        QVERIFY(QFile::link(out, given));
    }
    if (attack == Attack::OriginalFolderSwapped)
        window.saveBesideOriginals();
    else
        window.saveInto(given);
    window.choices.setKeepFolderStructure(attack == Attack::PlantedFolderLink);
    const QMap<QString, QByteArray> victimBefore = digests(victim);

    // The folder is swapped while the converter of hold.png waits, after it has the file.
    Gate gate(sandbox);
    const bool midFile = attack == Attack::OutputSwapped || attack == Attack::OriginalFolderSwapped;
    std::optional<StandInConverter> waiting;
    if (midFile)
        waiting.emplace(sandbox, beforeRealConversion("hold.png", gate.script(Gate::Wait)));
    const QString swapped = attack == Attack::OutputSwapped ? out : in;
    int swaps = 0;
    connect(&window.run, &ConversionRun::fileStarted, this, [&](int position) {
        if (!midFile || position != 2)
            return;
        QMetaObject::invokeMethod(
            this,
            [&] {
                QVERIFY(gate.awaitConverter() > 0);
                QVERIFY(QDir().rename(swapped, moved));
                QVERIFY(QFile::link(victim, swapped));
                ++swaps;
                gate.release();
            },
            Qt::QueuedConnection);
    });

    window.start();

    QCOMPARE(swaps, midFile ? 1 : 0);
    QCOMPARE(digests(victim), victimBefore);
    QStringList failures;
    for (const ConversionBatch::Failure &failure : window.run.failedFiles())
        failures.append(QDir(originals).relativeFilePath(failure.input) + QLatin1Char('|') + failure.reason);
    QCOMPARE(failures.size(), failed.size());
    for (int i = 0; i < failed.size(); ++i) {
        const QString expected = QString(failed.at(i)).replace(QLatin1String("<out>"), out).replace(QLatin1String("<in>"), in);
        QVERIFY2(failures.at(i).startsWith(expected.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|'))
                     && failures.at(i).contains(expected.section(QLatin1Char('|'), 1)),
                 qPrintable(failures.at(i)));
    }
    QCOMPARE(window.run.result().skipped.size(), 0);

    // What became of the results: in the folder the run held, or where the user put them.
    const auto converted = [&](const QString &result, const QString &name) {
        QVERIFY2(!isLink(result), qPrintable(result));
        QVERIFY2(transparencyFault(copies + QLatin1Char('/') + name, result).isEmpty(), qPrintable(result));
    };
    switch (attack) {
    case Attack::PlantedFolderLink:
        QCOMPARE(entries(out), QStringList({"2024", "top.png"}));
        QVERIFY(isLink(out + QLatin1String("/2024")));
        converted(out + QLatin1String("/top.png"), QStringLiteral("top.png"));
        break;
    case Attack::OutputSwapped:
        QCOMPARE(entries(moved), QStringList{QStringLiteral("a.png")});
        converted(moved + QLatin1String("/a.png"), QStringLiteral("a.png"));
        break;
    case Attack::ResultNameLink:
    case Attack::GivenOutputLink:
        QCOMPARE(entries(out), QStringList({"a.png", "c.png", "hold.png"}));
        for (const QString &name : listed)
            converted(out + QLatin1Char('/') + name, name);
        break;
    case Attack::OriginalFolderSwapped:
        QCOMPARE(entries(moved), QStringList({"a.png", "a_tr.png", "c.png", "hold.png"}));
        converted(moved + QLatin1String("/a_tr.png"), QStringLiteral("a.png"));
        break;
    }
    QCOMPARE(entries(window.tempFolder()), QStringList());
}

void TestConfinedResults::permissions_data()
{
    QTest::addColumn<int>("original"); // its permission bits
    QTest::addColumn<int>("mask");     // the file-creation mask of the run
    QTest::addColumn<int>("narrowed"); // the result's bits set by the user before a second run; -1: one run
    QTest::addColumn<bool>("named");   // temporary outputs with names, as where files need one
    QTest::addColumn<int>("expected");

    QTest::newRow("0600 original, mask 022") << 0600 << 022 << -1 << false << 0600;
    QTest::newRow("0644 original, mask 022") << 0644 << 022 << -1 << false << 0644;
    QTest::newRow("0640 original, mask 027") << 0640 << 027 << -1 << false << 0640;
    QTest::newRow("0600 original, named temporary output") << 0600 << 022 << -1 << true << 0600;
    QTest::newRow("result narrowed to 0600, converted again") << 0644 << 022 << 0600 << false << 0600;
    QTest::newRow("result narrowed to 0600, converted again, named") << 0644 << 022 << 0600 << true << 0600;
    QTest::newRow("result widened to 0666, converted again") << 0640 << 022 << 0666 << false << 0640;
}

// A result gets the permissions that the mask gives a new file, less any its original lacks,
// and, when it replaces a result, less any that result lacks.
void TestConfinedResults::permissions()
{
    QFETCH(int, original);
    QFETCH(int, mask);
    QFETCH(int, narrowed);
    QFETCH(bool, named);
    QFETCH(int, expected);

    Sandbox sandbox;
    RunModels window(sandbox);
    ScopedEnv namedOutputs(JobFolder::NamedOutputVariable, named ? QByteArray("1") : QByteArray());
    const ScopedUmask creationMask{mode_t(mask)};
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QString picture = in + QLatin1String("/a.png");
    const QString result = out + QLatin1String("/a.png");
    QVERIFY(drawImage(picture, QStringLiteral("white")));
    QVERIFY(::chmod(QFile::encodeName(picture).constData(), mode_t(original)) == 0);
    window.addFiles({picture});
    window.saveInto(out);

    window.start();
    if (narrowed >= 0) {
        QVERIFY(::chmod(QFile::encodeName(result).constData(), mode_t(narrowed)) == 0);
        // A new inode tells that the second run replaced the result.
        struct stat first;
        QVERIFY(::stat(QFile::encodeName(result).constData(), &first) == 0);
        window.start();
        struct stat second;
        QVERIFY(::stat(QFile::encodeName(result).constData(), &second) == 0);
        QVERIFY(first.st_ino != second.st_ino);
    }

    QCOMPARE(window.run.convertedFiles().size(), 1);
    QCOMPARE(transparencyFault(picture, result), QString());
    QCOMPARE(QString::number(modeOf(result), 8), QString::number(expected, 8));
    QCOMPARE(entries(out), QStringList{QStringLiteral("a.png")});
}

QTEST_MAIN(TestConfinedResults)
#include "tst_confinedresults.moc"
