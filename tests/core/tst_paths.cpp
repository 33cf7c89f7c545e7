/*
 * Tests path helpers that work on text alone and helpers that ask the file system. Splitting uses
 * the last forward slash; backslashes, spaces and non-ASCII letters are ordinary characters
 * throughout. Sandbox gives each test a scratch folder with its own home folder, so ExpandHome and
 * the file checks touch nothing outside it.
 */
#include "core/paths.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void textRoutines_data();
    void textRoutines();
    void trailingSlash_data();
    void trailingSlash();
    void normalizePath_data();
    void normalizePath();
    void expandHome_data();
    void expandHome();
    void fileTests();
};

void TestPaths::textRoutines_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    // The folder part keeps its trailing slash, so folder plus name gives back the path; with no
    // slash the folder is empty.
    QTest::newRow("full path") << "/a/b.png" << "/a/" << "b.png";
    QTest::newRow("bare name") << "b.png" << "" << "b.png";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("ends with separator") << "/pics/" << "/pics/" << "";
    QTest::newRow("dot in folder only") << "/my.folder/photo" << "/my.folder/" << "photo";
    QTest::newRow("backslash is a character") << "/p/a\\b.png" << "/p/" << "a\\b.png";
    QTest::newRow("spaces and letters") << "/Bilder/Über uns/日本 写真.PNG" << "/Bilder/Über uns/"
                                        << "日本 写真.PNG";
}

void TestPaths::textRoutines()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QCOMPARE(GetFolderPart(path), folder);
    QCOMPARE(GetFileNamePart(path), name);
}

void TestPaths::trailingSlash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("without");
    QTest::addColumn<QString>("with");

    QTest::newRow("folder") << "/a/pics" << "/a/pics" << "/a/pics/";
    QTest::newRow("one slash") << "/a/pics/" << "/a/pics" << "/a/pics/";
    // Stripping removes the whole run of slashes, while adding leaves a path that already ends in
    // one as it is.
    QTest::newRow("several slashes") << "/a/pics///" << "/a/pics" << "/a/pics///";
    QTest::newRow("root") << "/" << "/" << "/";
    // The root is never stripped away: "//" thins to "/", not to an empty string.
    QTest::newRow("root doubled") << "//" << "/" << "//";
    QTest::newRow("relative") << "pics/" << "pics" << "pics/";
}

void TestPaths::trailingSlash()
{
    QFETCH(QString, path);
    QFETCH(QString, without);
    QFETCH(QString, with);
    QCOMPARE(WithoutTrailingSlash(path), without);
    QCOMPARE(WithTrailingSlash(path), with);
}

void TestPaths::normalizePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("clean") << "/a/b.png" << "/a/b.png";
    QTest::newRow("doubled inside") << "/a//x.png" << "/a/x.png";
    // Inside the path each pair is thinned once, left to right: "///" holds one pair plus a
    // leftover slash and gives two, and "////" holds two pairs and also gives two.
    QTest::newRow("three become two") << "/a///x.png" << "/a//x.png";
    QTest::newRow("four become two") << "/a////x.png" << "/a//x.png";
    // A leading run shrinks to a single slash whatever its length.
    QTest::newRow("three leading keep one") << "///a/x.png" << "/a/x.png";
    QTest::newRow("two leading keep one") << "//a/x.png" << "/a/x.png";
    QTest::newRow("root alone") << "/" << "/";
    QTest::newRow("doubled root") << "//" << "/";
    QTest::newRow("relative doubled") << "a//b" << "a/b";
    QTest::newRow("backslashes untouched") << "/a\\\\b//c" << "/a\\\\b/c";
    QTest::newRow("trailing pair") << "/out//" << "/out/";
}

void TestPaths::normalizePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(NormalizePath(path), expected);
}

void TestPaths::expandHome_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // "HOME" stands for the home folder

    // Only "~" alone or followed by "/" is expanded; other tilde forms are kept as written.
    QTest::newRow("home alone") << "~" << "HOME";
    QTest::newRow("home with slash") << "~/" << "HOME/";
    QTest::newRow("folder in home") << "~/Pictures/out/" << "HOME/Pictures/out/";
    QTest::newRow("other user's home stays") << "~guest/out" << "~guest/out";
    QTest::newRow("two tildes stay") << "~~/out" << "~~/out";
    QTest::newRow("tilde inside stays") << "/data/~/out" << "/data/~/out";
    QTest::newRow("absolute stays") << "/data/out/" << "/data/out/";
    QTest::newRow("empty stays") << "" << "";
}

void TestPaths::expandHome()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    Sandbox sandbox;
    const QString home = sandbox.path(QStringLiteral("home"));
    // The sandbox must have pointed the home folder at its own "home" folder, so the expected text
    // is built from the same path.
    QCOMPARE(QDir::homePath(), home);
    QCOMPARE(ExpandHome(path), expected.replace(QLatin1String("HOME"), home));
}

void TestPaths::fileTests()
{
    Sandbox sandbox;
    // The file name holds a space, a non-ASCII letter and a backslash.
    const QString file = sandbox.writeFile(QStringLiteral("odd names/ü 1\\x.png"));
    const QString folder = sandbox.makeFolder(QStringLiteral("odd names/sub dir"));
    const QString missing = sandbox.path(QStringLiteral("odd names/missing.png"));
    const QString fileLink = sandbox.path(QStringLiteral("odd names/link.png"));
    const QString folderLink = sandbox.path(QStringLiteral("odd names/folder link"));
    const QString brokenLink = sandbox.path(QStringLiteral("odd names/broken"));
    // Three symbolic links: to the file, to the folder, and to a path that does not exist.
    QVERIFY(QFile::link(file, fileLink));
    QVERIFY(QFile::link(folder, folderLink));
    QVERIFY(QFile::link(missing, brokenLink));

    QVERIFY(IsExistingFile(file));
    // Links are followed: a link to a file counts as an existing file and a link to a folder as a
    // folder, while a broken link is neither.
    QVERIFY(IsExistingFile(fileLink));
    QVERIFY(!IsExistingFile(folder));
    QVERIFY(!IsExistingFile(folderLink));
    QVERIFY(!IsExistingFile(missing));
    QVERIFY(!IsExistingFile(brokenLink));
    // An empty path is false for all three helpers.
    QVERIFY(!IsExistingFile(QString()));

    QVERIFY(IsFolder(folder));
    QVERIFY(IsFolder(folderLink));
    QVERIFY(!IsFolder(file));
    QVERIFY(!IsFolder(missing));
    QVERIFY(!IsFolder(QString()));

    QVERIFY(PathExists(file));
    QVERIFY(PathExists(folder));
    QVERIFY(!PathExists(missing));
    QVERIFY(!PathExists(QString()));
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
