/*
 * Tests the folder services: wildcard matching, the check for unsafe names, the two file listings,
 * and collectSubfolders driven by a WalkContext. Files, folders, FIFOs and links are made with
 * POSIX calls on raw byte names, so names that are not UTF-8 can be created too. collectSubfolders
 * extends the given list in place, breadth first, and each folder it adds ends in a slash. main
 * doubles as a small command-line walker, so the unreadable-folder test can run this same program
 * again as another user.
 */
#include "core/steperror.h"
#include "services/conversion/bytenames.h"
#include "services/folders/folderwalk.h"
#include "services/folders/walkcontext.h"
#include "services/folders/wildcardmatcher.h"
#include "support/deepchain.h"
#include "support/scripteddialogs.h"
#include "support/userpermissions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void makeFolder(const QByteArray &path)
{
    // Any failure ends the whole test run through qFatal, instead of failing only the current
    // test.
    if (::mkdir(path.constData(), 0755) != 0)
        qFatal("cannot create %s", path.constData());
}

// Names are passed as raw bytes, so that names which are not UTF-8 can be made too.
void makeFile(const QByteArray &path)
{
    // One byte is written, so the file is not empty. A failed open or a short write aborts the
    // run.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, "x", 1) != 1)
        qFatal("cannot create %s", path.constData());
    ::close(fd);
}

void makeLink(const QByteArray &target, const QByteArray &link)
{
    // symlink stores the target as given, so a relative target is resolved from the folder that
    // holds the link.
    if (::symlink(target.constData(), link.constData()) != 0)
        qFatal("cannot link %s", link.constData());
}

// Returns the list that collectSubfolders filled, with the start folder first. A slash is added
// when it is missing, to match the form of the folders the walk adds.
QStringList walk(const QString &folder, bool recurse = true)
{
    WalkContext context;
    QStringList folders{folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')};
    collectSubfolders(folders, recurse, context);
    return folders;
}

QSet<QString> asSet(const QStringList &list)
{
    // Compares while ignoring order and duplicates; the tests check the size separately to catch a
    // folder listed twice.
    return QSet<QString>(list.cbegin(), list.cend());
}

// Breadth first: depth never decreases, and within a level the folders come grouped by
// parent, in the order in which the parents themselves came.
void verifyBreadthFirst(const QStringList &result)
{
    // Depth counts slashes: "/t/A/" is 3 and "/t/A/B/" is 4.
    auto depth = [](const QString &path) { return path.count(QLatin1Char('/')); };
    // Parent drops the trailing slash, then cuts after the last slash left: "/t/A/B/" becomes
    // "/t/A/B" and then "/t/A/".
    auto parent = [](QString path) {
        path.chop(1);
        return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    };
    for (int i = 1; i < result.size(); ++i) {
        QVERIFY2(depth(result.at(i - 1)) <= depth(result.at(i)), qPrintable(result.join(QLatin1Char('\n'))));
        // Within one depth, each folder's parent must appear no later than the parent of the
        // folder before it. indexOf gives -1 for a parent outside the list.
        if (depth(result.at(i - 1)) == depth(result.at(i)) && i > 1) {
            const qsizetype before = result.indexOf(parent(result.at(i - 1)));
            const qsizetype now = result.indexOf(parent(result.at(i)));
            QVERIFY2(before <= now, qPrintable(result.join(QLatin1Char('\n'))));
        }
    }
}

} // namespace

// Each slot is one test; each _data slot feeds its namesake row by row.
class TestFolderWalk : public QObject
{
    Q_OBJECT

private slots:
    void wildcards_data();
    void wildcards();
    void unsafeNames_data();
    void unsafeNames();
    void listFiles();
    void listFilesOfMissingFolder();
    void breadthFirst();
    void oneLevelAndEdgeLists();
    void leavesOutUnsafeNames();
    void linkLoops();
    void kernelFileSystems();
    void unreadableFolder();
    void everyFileAccountedFor();
    void yieldsAndStops();
};

void TestFolderWalk::wildcards_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    // "*.*" also takes a name with no dot at all, and a dot-file.
    QTest::newRow("*.* without dot") << "*.*" << "README" << true;
    QTest::newRow("*.* dot file") << "*.*" << ".profile" << true;
    // Matching ignores case on both sides, also beyond ASCII, as the umlaut and "Über" rows show.
    QTest::newRow("png upper case") << "*.png" << "PHOTO.PNG" << true;
    QTest::newRow("pattern upper case") << "*.PNG" << "photo.png" << true;
    QTest::newRow("png mixed case") << "*.png" << "Photo.Png" << true;
    QTest::newRow("png not last") << "*.png" << "photo.png.bak" << false;
    QTest::newRow("png without dot") << "*.png" << "png" << false;
    QTest::newRow("png hidden") << "*.png" << ".png" << true;
    // Two dots in the pattern need two dots in the name: "photo..png" matches but "photo.png" does
    // not.
    QTest::newRow("leading dot answer") << "*..png" << "photo.png" << false;
    QTest::newRow("leading dot answer, two dots") << "*..png" << "photo..png" << true;
    QTest::newRow("question mark") << "*.p?g" << "x.PNG" << true;
    QTest::newRow("question mark needs one") << "*.p?g" << "x.pg" << false;
    QTest::newRow("star inside") << "*.jp*" << "x.JPEG" << true;
    QTest::newRow("non-Latin case") << "*.txt" << "Über.TXT" << true;
    QTest::newRow("umlaut case") << "*.ü" << "x.Ü" << true;
    // '?' takes exactly one character, even one outside the 16-bit range that needs two UTF-16
    // units.
    QTest::newRow("one character beyond 16 bits") << "*.?" << "x.😀" << true;
    QTest::newRow("slash never matches") << "*.a/b" << "x.a" << false;
    // ".*" at the end may match nothing at all, so "a.*" takes "a". Yet "*.*.*" still needs at
    // least one dot, so README fails.
    QTest::newRow("name.* without dot") << "a.*" << "a" << true;
    QTest::newRow("name.* other name") << "a.*" << "b" << false;
    QTest::newRow("stars only") << "**" << "README" << true;
    QTest::newRow("two extensions need a dot") << "*.*.*" << "README" << false;
    // '[', '\\', '.' and '+' stand only for themselves; only '*' and '?' are wildcards.
    QTest::newRow("brackets are characters") << "*[1].png" << "x[1].png" << true;
    QTest::newRow("brackets are no set") << "*[1].png" << "x1.png" << false;
    QTest::newRow("backslash is a character") << "*\\*" << "a\\b" << true;
    QTest::newRow("dot is a character") << "a.png" << "aXpng" << false;
    QTest::newRow("plus is a character") << "a+.png" << "aa.png" << false;
}

void TestFolderWalk::wildcards()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    // Each row builds a fresh matcher from its pattern.
    QCOMPARE(WildcardMatcher(pattern).matches(name), matches);
}

void TestFolderWalk::unsafeNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("unsafe");

    // Printable text in any script, characters beyond 16 bits, a no-break space and a leading byte
    // order mark all pass. Control characters, including DEL and the range up to U+009F, and byte
    // sequences that are not valid UTF-8 make a name unsafe.
    QTest::newRow("plain") << QByteArray("Holiday 2024") << false;
    QTest::newRow("question mark") << QByteArray("what?") << false;
    QTest::newRow("euro, dash, quotes") << QByteArray("€ – “quoted” ‘x’ …") << false;
    QTest::newRow("non-Latin") << QByteArray("日本語 Ελληνικά עברית") << false;
    QTest::newRow("beyond 16 bits") << QByteArray("\xf0\x9f\x98\x80") << false;
    QTest::newRow("no-break space U+00A0") << QByteArray("a\xc2\xa0") << false;
    QTest::newRow("tab") << QByteArray("a\tb") << true;
    QTest::newRow("line feed") << QByteArray("a\nb") << true;
    QTest::newRow("U+007F") << QByteArray("a\x7f") << true;
    QTest::newRow("U+0085") << QByteArray("a\xc2\x85") << true;
    QTest::newRow("U+009F") << QByteArray("a\xc2\x9f") << true;
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << true;
    QTest::newRow("cut short") << QByteArray("a\xe2\x82") << true;
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << true;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << true;
    QTest::newRow("beyond Unicode") << QByteArray("\xf4\x90\x80\x80") << true;
    QTest::newRow("starts with a byte order mark") << QByteArray("\xef\xbb\xbfname") << false;
}

void TestFolderWalk::unsafeNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, unsafe);
    // The name goes in as raw bytes, so malformed UTF-8 reaches the check unchanged.
    QCOMPARE(hasUnsafeChars(name), unsafe);
}

void TestFolderWalk::listFiles()
{
    QTemporaryDir tmp;
    const QByteArray f = QFile::encodeName(tmp.path()) + "/";
    for (const char *name : {"photo.png", "PHOTO.PNG", "x.gif", ".hidden.png", "noext", "~lock.png",
                             "tab\tname.png", "日本.png"})
        makeFile(f + name);
    // None of these count as files: a folder named like an image, a FIFO, and a dangling link. A
    // link to a regular file does count.
    makeFolder(f + "sub.png");
    makeFile(f + "sub.png/inner.png");
    QVERIFY(::mkfifo((f + "pipe.png").constData(), 0644) == 0);
    makeLink("nowhere.png", f + "gone.png");
    makeLink("photo.png", f + "link.png");
    // A name that is not valid UTF-8, which is expected to be left out of the listing.
    makeFile(f + "bad\xff.png");
    // Qt cannot name this one to remove it with the rest.
    const auto removeBad = qScopeGuard([&] { ::unlink((f + "bad\xff.png").constData()); });

    // Nine names: every regular file, including hidden, tab and tilde names, plus link.png.
    // Nothing from the sub-folder is listed, so the listing does not recurse.
    const QStringList every = listFilesInFolder(tmp.path(), QStringLiteral("*.*"));
    QCOMPARE(asSet(every), (QSet<QString>{"photo.png", "PHOTO.PNG", "x.gif", ".hidden.png", "noext", "~lock.png",
                                          "tab\tname.png", "日本.png", "link.png"}));
    // The size check shows no name came twice, and that "photo.png" and "PHOTO.PNG" are kept as
    // two names.
    QCOMPARE(every.size(), 9);
    // A trailing "/" on the folder makes no difference.
    QCOMPARE(asSet(listFilesInFolder(tmp.path() + "/", QStringLiteral("*.png"))),
             (QSet<QString>{"photo.png", "PHOTO.PNG", ".hidden.png", "~lock.png", "tab\tname.png", "日本.png",
                            "link.png"}));
    // A pattern that matches nothing gives an empty list, not an error.
    QVERIFY(listFilesInFolder(tmp.path(), QStringLiteral("*.jpg")).isEmpty());
}

void TestFolderWalk::listFilesOfMissingFolder()
{
    QTemporaryDir tmp;
    try {
        // A missing folder throws StepError. Its description carries both the system's message and
        // the folder path.
        listFilesInFolder(tmp.path() + "/missing", QStringLiteral("*.*"));
        QFAIL("listing a missing folder succeeded");
    } catch (const StepError &error) {
        QVERIFY2(error.description().contains(QLatin1String("No such file or directory")),
                 qPrintable(error.description()));
        QVERIFY(error.description().contains(tmp.path() + "/missing"));
    }
}

void TestFolderWalk::breadthFirst()
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/A";
    // The ".dot" folder is hidden but is still walked, together with its child.
    for (const char *folder : {"A", "A/B", "A/C", "A/B/D", "A/B/D/G", "A/C/E", "A/C/F", "A/C/F/H", "A/.dot",
                               "A/.dot/I"})
        makeFolder(QFile::encodeName(tmp.path() + "/" + folder));
    // A file inside B must not show up; the walk lists folders only.
    makeFile(QFile::encodeName(root + "/B/file"));

    const QStringList result = walk(root);
    const QString a = root + "/";
    QCOMPARE(result.first(), a);
    QCOMPARE(asSet(result), (QSet<QString>{a, a + "B/", a + "C/", a + ".dot/", a + "B/D/", a + "C/E/", a + "C/F/",
                                           a + ".dot/I/", a + "B/D/G/", a + "C/F/H/"}));
    // Ten entries for ten distinct folders, so none was listed twice.
    QCOMPARE(result.size(), 10);
    verifyBreadthFirst(result);
}

void TestFolderWalk::oneLevelAndEdgeLists()
{
    QTemporaryDir tmp;
    for (const char *folder : {"A", "A/B", "A/B/C", "empty"})
        makeFolder(QFile::encodeName(tmp.path() + "/" + folder));
    const QString a = tmp.path() + "/A/";
    // Without recursion only direct children are added, so "A/B/C/" is missing.
    QCOMPARE(walk(a, false), (QStringList{a, a + "B/"}));
    // A folder without sub-folders gives only itself, with the slash added.
    QCOMPARE(walk(tmp.path() + "/empty"), QStringList{tmp.path() + "/empty/"});

    ScriptedDialogs dialogs;
    WalkContext context;
    QStringList none;
    // An empty list stays empty.
    collectSubfolders(none, true, context);
    QVERIFY(none.isEmpty());

    // An entry that is no folder stays and adds nothing; so does one that does not exist.
    QStringList odd{tmp.path() + "/missing/", a};
    // Entries are kept in place and expanded in turn. The missing one adds nothing, "A/" adds
    // "B/", and "B/" later adds "C/" at the end.
    collectSubfolders(odd, true, context);
    QCOMPARE(odd, (QStringList{tmp.path() + "/missing/", a, a + "B/", a + "B/C/"}));

    // The root folder is walked like any other (one level is enough to see it).
    const QStringList top = walk(QStringLiteral("//"), false);
    QVERIFY(top.contains(QStringLiteral("//tmp/")));
    QVERIFY(dialogs.calls.isEmpty());
}

void TestFolderWalk::leavesOutUnsafeNames()
{
    QTemporaryDir tmp;
    const QByteArray t = QFile::encodeName(tmp.path()) + "/T/";
    makeFolder(t);
    // The first list holds names with punctuation, other scripts, a hidden dot and a no-break
    // space. The second holds names with control characters or bytes that are not UTF-8.
    const QList<QByteArray> walked = {"what?", "€ – “quoted” 日本", ".hidden", "a\xc2\xa0space"};
    const QList<QByteArray> left = {"ctl\x01name", "bad\xffname", "del\x7fname", "nel\xc2\x85name", "line\nfeed"};
    for (const QByteArray &name : walked + left) {
        makeFolder(t + name);
        // Each folder gets a child, so the test also shows that leaving a folder out drops
        // everything below it.
        makeFolder(t + name + "/below");
    }

    // The guard is declared after tmp, so it runs first and removes these by their bytes before
    // the temporary folder is cleaned up.
    const auto removeBad = qScopeGuard([&] {
        ::rmdir((t + "bad\xffname/below").constData());
        ::rmdir((t + "bad\xffname").constData());
    });

    const QStringList result = walk(QFile::decodeName(t));
    QSet<QString> expected{QFile::decodeName(t)};
    for (const QByteArray &name : walked) {
        expected.insert(QFile::decodeName(t + name + "/"));
        expected.insert(QFile::decodeName(t + name + "/below/"));
    }
    QCOMPARE(asSet(result), expected);
    QCOMPARE(result.size(), expected.size());
}

void TestFolderWalk::linkLoops()
{
    QTemporaryDir tmp;
    const QByteArray t = QFile::encodeName(tmp.path()) + "/T/";
    const QByteArray outside = QFile::encodeName(tmp.path()) + "/O";
    for (const QByteArray &folder : {t, t + "real", t + "real/inner", t + "loop", t + "loop/deeper", outside,
                                     outside + "/o1"})
        makeFolder(folder);
    // Two links back to their own folder and one two levels up: each would go round for ever.
    makeLink("../loop", t + "loop/self");
    makeLink(t + "loop", t + "loop/again");
    // Seen from "loop/deeper", "../.." leads back to T, the start of the walk.
    makeLink("../..", t + "loop/deeper/up");
    // Links that lead elsewhere are walked: one out of the tree, one to a sibling.
    makeLink(outside, t + "out");
    makeLink("real", t + "sibling");
    makeLink("nowhere", t + "dangling");

    const QStringList result = walk(QFile::decodeName(t));
    const QString r = QFile::decodeName(t);
    // Only the three links that lead to their own folder or one above it are left out. "sibling"
    // reaches the same folder as "real" and is walked again under its own name, "out" is walked
    // into the outside tree, and the dangling link adds nothing.
    QCOMPARE(asSet(result), (QSet<QString>{r, r + "real/", r + "real/inner/", r + "loop/", r + "loop/deeper/",
                                           r + "out/", r + "out/o1/", r + "sibling/", r + "sibling/inner/"}));
    QCOMPARE(result.size(), 9);
    verifyBreadthFirst(result);
}

// /proc and /sys hold no files of the user, and the links between their parts would make a
// walk through them run on for hours: their folders are kept but not searched.
void TestFolderWalk::kernelFileSystems()
{
    // Skips where /proc is absent or is not the usual kernel view.
    if (!QFileInfo(QStringLiteral("/proc/self/fd")).isDir())
        QSKIP("No /proc on this system.");
    // Given as the start, /proc is returned alone, with nothing below it.
    QCOMPARE(walk(QStringLiteral("/proc")), QStringList{"/proc/"});

    QTemporaryDir tmp;
    const QByteArray t = QFile::encodeName(tmp.path()) + "/T/";
    makeFolder(t);
    makeFolder(t + "own");
    makeLink("/proc", t + "kernel");
    const QString r = QFile::decodeName(t);
    // Reached through a link, the kernel folder is listed as "kernel/" but is not searched.
    QCOMPARE(asSet(walk(r)), (QSet<QString>{r, r + "own/", r + "kernel/"}));
}

// The walk of an unreadable folder, seen by a user who cannot read it. Root reads everything,
// so as root the walk runs in this program started again as the unprivileged user "nobody".
void TestFolderWalk::unreadableFolder()
{
    QTemporaryDir tmp;
    const QString t = tmp.path() + "/T";
    for (const char *folder : {"T", "T/a", "T/b", "T/b/c", "T/d", "T/d/e"})
        makeFolder(QFile::encodeName(tmp.path() + "/" + folder));
    makeFile(QFile::encodeName(t + "/b/file.png"));
    const QByteArray b = QFile::encodeName(t + "/b");
    // Permissions are restored at the end, so QTemporaryDir can remove the folder.
    const auto restore = qScopeGuard([&] { ::chmod(b.constData(), 0755); });
    const QSet<QString> everything{t + "/", t + "/a/", t + "/b/", t + "/b/c/", t + "/d/", t + "/d/e/"};
    // B and its child C drop out; the folders around them are still walked.
    const QSet<QString> expected{t + "/", t + "/a/", t + "/d/", t + "/d/e/"};

    // A normal user is stopped by mode 0, so the check runs here directly.
    if (::geteuid() != 0) {
        QVERIFY(::chmod(b.constData(), 0) == 0);
        QCOMPARE(asSet(walk(t)), expected);
        // Listing the files of the unreadable folder throws, unlike the walk, which simply passes
        // it over.
        QVERIFY_THROWS_EXCEPTION(StepError, listFilesInFolder(t + "/b", QStringLiteral("*.*")));
        return;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("Running as root, and setpriv (util-linux) is missing to run the walk as an unprivileged user.");
    // QTemporaryDir makes its folder accessible to its owner only, so it is opened up for user
    // 65534.
    QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);
    // The build folder may be out of that user's reach (a clone under /root): run a copy of
    // this program from the temporary folder instead.
    const QString program = tmp.path() + QStringLiteral("/walker");
    // The copy is made readable and executable for everyone, so the other user can start it.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                               | QFileDevice::ExeOther));

    // Runs the copy through setpriv with user and group 65534 and no extra groups. Returns its
    // exit code, or -1 after a 60-second timeout or an abnormal end.
    auto asNobody = [&](const QString &mode, const QString &folder, QByteArray *output) {
        QProcess process;
        process.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), program, mode,
                                folder});
        if (!process.waitForFinished(60000))
            return -1;
        *output = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    auto lines = [](const QByteArray &output) {
        return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // First, with every folder readable, the user must see the whole tree.
    QByteArray output;
    // This trial run with everything readable decides between skipping and failing. If the other
    // user cannot see the whole tree, the later checks would prove nothing.
    const int code = asNobody(QStringLiteral("--walk"), t, &output);
    if (code != 0 || asSet(lines(output)) != everything)
        QSKIP("Running as root, and the walk cannot be run as the unprivileged user 65534: this test program "
              "or the temporary folder is out of that user's reach.");

    QVERIFY(::chmod(b.constData(), 0) == 0);
    QCOMPARE(asNobody(QStringLiteral("--walk"), t, &output), 0);
    QCOMPARE(asSet(lines(output)), expected);
    QCOMPARE(lines(output).size(), expected.size());
    // Exit code 3 is what main returns when listFilesInFolder throws, after printing the error's
    // description.
    QCOMPARE(asNobody(QStringLiteral("--list"), t + "/b", &output), 3);
    QVERIFY2(output.contains("Permission denied"), output.constData());
}

// A walk for the command line walks every name and tells of every place it cannot hand
// over: names that are not UTF-8 text come carried (see ByteNames), an unreadable folder and a
// path too long for the system are told with their reason.
void TestFolderWalk::everyFileAccountedFor()
{
    QTemporaryDir tmp;
    const QByteArray t = QFile::encodeName(tmp.path()) + "/T/";
    // Folders for the walk: one with a name that is not UTF-8 (plus a child), one with a line feed
    // in its name, and one that will be locked.
    for (const QByteArray &folder : {t, t + "bad\xffname", t + "bad\xffname/below", t + "line\nfeed", t + "locked"})
        makeFolder(folder);
    for (const QByteArray &file : {t + "bad\xffname/x\xfe.png", t + "bad\xffname/y.png", t + "locked/f.png"})
        makeFile(file);
    const auto removeBad = qScopeGuard([&] {
        ::unlink((t + "bad\xffname/x\xfe.png").constData());
        ::unlink((t + "bad\xffname/y.png").constData());
        ::rmdir((t + "bad\xffname/below").constData());
        ::rmdir((t + "bad\xffname").constData());
    });
    // Integer division gives 4200 / 201 = 20, so 22 is passed. The loop below expects some path of
    // the chain to reach the length limit.
    const DeepChain chain(QFile::decodeName(t + "line\nfeed"), 4200 / 201 + 2);
    const QString r = QFile::decodeName(t);
    // decode turns raw bytes into a QString that carries them, and holdsRawBytes confirms that it
    // did.
    const QString bad = ByteNames::decode(t + "bad\xffname/");
    QVERIFY(ByteNames::holdsRawBytes(bad));

    QList<QPair<QString, QString>> told;
    WalkContext context;
    // The walk itself leaves nothing out by rule: whatever it tells, it could not reach.
    context.accountForEveryFile([&](const QString &path, WalkContext::Untaken untaken, const QString &reason) {
        QVERIFY(untaken == WalkContext::Untaken::Unreachable);
        told.append({path, reason});
    });
    const QByteArray locked = t + "locked";
    const auto restore = qScopeGuard([&] { ::chmod(locked.constData(), 0755); });
    QVERIFY(::chmod(locked.constData(), 0) == 0);
    QStringList folders{r};
    {
        // Inside this block the walk runs without root's override, so the locked folder really is
        // unreadable; skipped if that cannot be arranged.
        const UserPermissions asUser;
        if (!asUser.apply())
            QSKIP("Running as root, and root's override of file permissions cannot be given up here.");
        collectSubfolders(folders, true, context);
    }

    // Every folder the system can name is walked, and the first one it cannot is told.
    QSet<QString> expected{r, bad, bad + "below/", r + "line\nfeed/"};
    QString tooDeep;
    for (const QString &folder : chain.paths()) {
        // A chain folder whose encoded path plus one byte reaches 4096 is expected to be the one
        // reported as too long. Every folder before it is expected in the walk.
        if (QFile::encodeName(folder).size() + 1 >= 4096) {
            tooDeep = folder;
            break;
        }
        expected.insert(folder + "/");
    }
    QCOMPARE(asSet(folders), expected);
    QCOMPARE(folders.size(), expected.size());
    // Exactly two reports, in this order. The locked folder is reported without a trailing slash.
    QCOMPARE(told, (QList<QPair<QString, QString>>{{r + "locked", "this folder cannot be read: Permission denied"},
                                                   {tooDeep, "path too long"}}));

    // The files of a folder: the name that is not UTF-8 comes carried; the window's listing
    // leaves it out.
    told.clear();
    // listEveryFileInFolder keeps the file whose name is not UTF-8, in carried form.
    QCOMPARE(asSet(listEveryFileInFolder(bad, QStringLiteral("*.*"), context)),
             (QSet<QString>{ByteNames::decode("x\xfe.png"), "y.png"}));
    // Encoding the carried path gives back the original bytes exactly.
    QCOMPARE(ByteNames::encode(bad + ByteNames::decode("x\xfe.png")), t + "bad\xffname/x\xfe.png");
    QCOMPARE(listFilesInFolder(bad, QStringLiteral("*.*")), QStringList{"y.png"});
    // A file whose own path is too long is told, whichever listing finds it; a folder that
    // cannot be listed is told and gives nothing.
    const QString lastNamed = chain.paths().at(chain.paths().indexOf(tooDeep) - 1);
    const QString lastFile = chain.files().at(chain.paths().indexOf(tooDeep) - 1);
    const QStringList lastFiles = listEveryFileInFolder(lastNamed, QStringLiteral("*.*"), context);
    QCOMPARE(listFilesInFolder(lastNamed, QStringLiteral("*.*")), lastFiles);
    // Both listings agree. They are empty exactly when that file's own path reaches 4096 bytes,
    // and then a report is expected for it.
    QCOMPARE(lastFiles.isEmpty(), QFile::encodeName(lastFile).size() >= 4096);
    // A missing folder gives an empty list and a report here, where listFilesInFolder would throw.
    QCOMPARE(listEveryFileInFolder(r + "gone", QStringLiteral("*.*"), context), QStringList());
    QList<QPair<QString, QString>> expectedTold;
    if (lastFiles.isEmpty())
        expectedTold.append({lastFile, "path too long"});
    expectedTold.append({r + "gone", "this folder cannot be read: No such file or directory"});
    QCOMPARE(told, expectedTold);
}

void TestFolderWalk::yieldsAndStops()
{
    QTemporaryDir tmp;
    const QString t = tmp.path() + "/T";
    makeFolder(QFile::encodeName(t));
    // One start folder plus 20 children with one grandchild each: 1 + 20 + 20 = 41 folders.
    for (int i = 0; i < 20; ++i) {
        makeFolder(QFile::encodeName(t + "/f" + QString::number(i)));
        makeFolder(QFile::encodeName(t + "/f" + QString::number(i) + "/g"));
    }

    // Window events are handled while the walk goes on.
    ScriptedDialogs dialogs;
    WalkContext context;
    bool walking = false;
    int seenWhileWalking = 0;
    QTimer ticker;
    ticker.setInterval(0);
    // The timer counts ticks only while the flag is set. The test never enters an event loop
    // itself, so ticks during the walk show that collectSubfolders handles events, and more than
    // one tick shows it does so repeatedly.
    QObject::connect(&ticker, &QTimer::timeout, [&] { seenWhileWalking += walking ? 1 : 0; });
    ticker.start();
    QStringList folders{t + "/"};
    walking = true;
    collectSubfolders(folders, true, context);
    walking = false;
    ticker.stop();
    QCOMPARE(folders.size(), 41);
    QVERIFY(seenWhileWalking > 1);

    // Stopped from an event handled during the walk, it ends early.
    WalkContext stopping;
    // This single-shot timer can only fire inside the walk, so stop() arrives while the walk is
    // under way.
    QTimer::singleShot(0, [&] { stopping.stop(); });
    QStringList partial{t + "/"};
    collectSubfolders(partial, true, stopping);
    QVERIFY(stopping.stopped());
    // After the stop, stopped() reports it and the list falls short of the full 41.
    QVERIFY(partial.size() < 41);
}

// "--walk FOLDER" prints the walk of the folder, one entry a line; "--list FOLDER" prints its
// files, or the error and exit code 3. The unreadable-folder test runs these as another user.
int main(int argc, char *argv[])
{
    // Exactly two arguments with --walk or --list select the command-line mode; any other
    // arguments run the tests.
    if (argc == 3 && (qstrcmp(argv[1], "--walk") == 0 || qstrcmp(argv[1], "--list") == 0)) {
        QCoreApplication app(argc, argv);
        // decodeName turns the argument's bytes into the folder path.
        const QString folder = QFile::decodeName(argv[2]);
        try {
            const QStringList lines = qstrcmp(argv[1], "--walk") == 0
                ? walk(folder)
                : listFilesInFolder(folder, QStringLiteral("*.*"));
            for (const QString &line : lines)
                std::printf("%s\n", line.toUtf8().constData());
        } catch (const StepError &error) {
            std::printf("%s\n", error.description().toUtf8().constData());
            return 3;
        }
        return 0;
    }
    // A custom main replaces the usual test macro so that the two command-line modes can come
    // first.
    QCoreApplication app(argc, argv);
    TestFolderWalk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folderwalk.moc"
