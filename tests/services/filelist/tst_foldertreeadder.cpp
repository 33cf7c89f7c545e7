/*
 * Tests FolderTreeAdder with a real FileListModel and ScriptedDialogs, without any window. Each
 * test writes files into a Sandbox, wraps the dialogs in a StepGuard, calls addTree on a sandbox
 * folder with the pattern "*.*", and reads the list's texts back. The cases check three things:
 * trailing slashes on the folder change nothing, files arrive in natural, case-blind order with
 * files before sub-folders even under the C locale, and abandon, called from a timer during a
 * walk, ends the outer and a nested addTree and every later one. An empty dialogs.calls shows that
 * no dialog was raised.
 */
#include "core/stepguard.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QLocale>
#include <QTimer>
#include <QtTest>

// The tree adder on its own: the list model, the dialogs and nothing of the window.
class TestFolderTreeAdder : public QObject
{
    Q_OBJECT

private slots:
    void addsWithOrWithoutTrailingSlash_data();
    void addsWithOrWithoutTrailingSlash();
    void fileManagerOrder_data();
    void fileManagerOrder();
    void abandonEndsEveryWalk();
};

void TestFolderTreeAdder::addsWithOrWithoutTrailingSlash_data()
{
    // The suffix is appended to the folder path, so the same tree is added as "tree", "tree/" and
    // "tree//".
    QTest::addColumn<QString>("suffix");
    QTest::newRow("without") << "";
    QTest::newRow("one slash") << "/";
    QTest::newRow("two slashes") << "//";
}

void TestFolderTreeAdder::addsWithOrWithoutTrailingSlash()
{
    QFETCH(QString, suffix);
    Sandbox sandbox;
    const QString a = sandbox.writeFile(QStringLiteral("tree/a.png"));
    const QString b = sandbox.writeFile(QStringLiteral("tree/sub/b.png"));
    // This name begins with a tilde and is expected to stay out of the list. listFilesInFolder
    // keeps "~lock.png" in tst_folderwalk, so leaving it out is the adder's work.
    sandbox.writeFile(QStringLiteral("tree/~a.png"));
    ScriptedDialogs dialogs;
    StepGuard guard(dialogs);
    FileListModel list;
    FolderTreeAdder adder(list);
    // addTree returns true when the whole tree was added.
    QVERIFY(adder.addTree(guard, sandbox.path(QStringLiteral("tree")) + suffix, QStringLiteral("*.*")));
    // The file of the folder comes before the file of its sub-folder, and the tilde file is
    // absent.
    QCOMPARE(list.texts(), (QStringList{a, b}));
    QVERIFY(dialogs.calls.isEmpty());
}

void TestFolderTreeAdder::fileManagerOrder_data()
{
    // "made" names the files to create and "expected" gives their order in the list; a slash in a
    // name makes a sub-folder.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QStringList>("expected");

    // Relative to the folder that is added.
    QTest::newRow("numbers by value") << QStringList{"f10.png", "f2.png", "f1.png", "f20.png"}
                                      << QStringList{"f1.png", "f2.png", "f10.png", "f20.png"};
    QTest::newRow("letter case aside") << QStringList{"cherry.png", "Banana.png", "apple.png", "BANANA2.png"}
                                       << QStringList{"apple.png", "Banana.png", "BANANA2.png", "cherry.png"};
    // Names that differ only in case still get a fixed order, with the upper-case one first.
    QTest::newRow("same name in both cases") << QStringList{"a.png", "b.png", "A.png"}
                                             << QStringList{"A.png", "a.png", "b.png"};
    // Numbers compare by value, and equal values then keep a fixed order: "f02" and "f2" are both
    // 2, so they sit between "f1" and "f3", with "f02" first.
    QTest::newRow("leading zeros") << QStringList{"f010.png", "f2.png", "f02.png", "f1.png", "f3.png"}
                                   << QStringList{"f1.png", "f02.png", "f2.png", "f3.png", "f010.png"};
    QTest::newRow("numbers inside names") << QStringList{"scan 10 b.png", "scan 9 c.png", "scan 10 a.png"}
                                          << QStringList{"scan 9 c.png", "scan 10 a.png", "scan 10 b.png"};
    QTest::newRow("letters beyond ASCII") << QStringList{"Zebra.png", "日本.png", "élan.png", "Äpfel.png", "Eis.png",
                                                         "apfel.png", "Birne.png"}
                                          << QStringList{"apfel.png", "Äpfel.png", "Birne.png", "Eis.png", "élan.png",
                                                         "Zebra.png", "日本.png"};
    // Files come before folders at every level, and each folder is finished before its next
    // sibling. For example, "a/sub/deep/o.png" comes before "a/zz/p.png", and "z.png" at the top
    // comes before all of folder "a".
    QTest::newRow("sub-folders after files, at every depth")
        << QStringList{"a/sub/n.png", "z.png", "a/y.png", "b/k.png", "a/m.png", "a/sub/deep/o.png", "a/sub/b.png",
                       "a/zz/p.png"}
        << QStringList{"z.png",         "a/m.png", "a/y.png",    "a/sub/b.png", "a/sub/n.png", "a/sub/deep/o.png",
                       "a/zz/p.png", "b/k.png"};
    // Folder names follow the same rules as file names: "F9" < "f9b" < "f10", and inside "x", "f2"
    // comes before "f10".
    QTest::newRow("folders by number and case")
        << QStringList{"f10/a.png", "F9/a.png", "f9b/a.png", "x/f10/a.png", "x/f2/a.png"}
        << QStringList{"F9/a.png", "f9b/a.png", "f10/a.png", "x/f2/a.png", "x/f10/a.png"};
}

// The files of a tree come as a file manager shows them, not in the disk's own order. The
// rules hold in a session without a language of its own too.
void TestFolderTreeAdder::fileManagerOrder()
{
    QFETCH(QStringList, made);
    QFETCH(QStringList, expected);
    // Under the C locale the order must stay the same, so it cannot depend on the session's
    // language.
    QLocale::setDefault(QLocale::c());
    Sandbox sandbox;
    for (const QString &file : made)
        sandbox.writeFile(QStringLiteral("tree/") + file);
    ScriptedDialogs dialogs;
    StepGuard guard(dialogs);
    FileListModel list;
    FolderTreeAdder adder(list);
    QVERIFY(adder.addTree(guard, sandbox.path(QStringLiteral("tree")), QStringLiteral("*.*")));
    QStringList want;
    for (const QString &file : expected)
        want << sandbox.path(QStringLiteral("tree/") + file);
    QCOMPARE(list.texts(), want);
}

// Abandoning ends the walk under way and one that runs inside it (a folder dropped while a
// tree is added), and no walk starts afterwards.
void TestFolderTreeAdder::abandonEndsEveryWalk()
{
    Sandbox sandbox;
    // Thirty sub-folders, each holding one file, give the walk many folders to pass through.
    for (int i = 0; i < 30; ++i)
        sandbox.writeFile(QStringLiteral("tree/f%1/a.png").arg(i));
    const QString tree = sandbox.path(QStringLiteral("tree"));
    ScriptedDialogs dialogs;
    StepGuard guard(dialogs);
    FileListModel list;
    FolderTreeAdder adder(list);

    // The flag starts true, so the check that the nested call returned false cannot pass unless
    // that call really ran.
    bool innerAdded = true;
    // This timer fires only once the outer addTree lets events through. Inside it, a second timer
    // is queued first and the nested addTree then starts; that second timer fires during the
    // nested walk and calls abandon.
    QTimer::singleShot(0, &list, [&] {
        QTimer::singleShot(0, &list, [&] { adder.abandon(); });
        innerAdded = adder.addTree(guard, tree, QStringLiteral("*.*"));
    });
    // The outer call also returns false, and nothing from either walk stays in the list.
    QVERIFY(!adder.addTree(guard, tree, QStringLiteral("*.*")));
    QVERIFY(!innerAdded);
    QCOMPARE(list.count(), 0);

    // Abandon lasts: a fresh addTree after it returns false at once and adds nothing.
    QVERIFY(!adder.addTree(guard, tree, QStringLiteral("*.*")));
    QCOMPARE(list.count(), 0);
    QVERIFY(dialogs.calls.isEmpty());
}

// A core application without widgets; its event loop is what lets the timers in
// abandonEndsEveryWalk fire.
QTEST_GUILESS_MAIN(TestFolderTreeAdder)
#include "tst_foldertreeadder.moc"
