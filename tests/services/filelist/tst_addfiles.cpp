#include "services/filelist/addfilescommand.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QtTest>

namespace {

// The command on the list model and the scripted boxes, as the window builds it.
struct Command
{
    ScriptedDialogs dialogs;
    FileListModel list;
    FolderTreeAdder treeAdder{list};
    AddFilesCommand command{list, dialogs, treeAdder};
};

} // namespace

// "Add Image File(s)" and dropped paths, without the window (tests/ui/tst_form1addfiles.cpp
// covers the button, the pointer and the drag and drop on the list).
class TestAddFiles : public QObject
{
    Q_OBJECT

private slots:
    void dialogAddition();
    void dialogCancelled();
    void drop_data();
    void drop();
};

void TestAddFiles::dialogAddition()
{
    Sandbox sandbox;
    Command add;
    add.list.append(QStringLiteral("/pics/a.png"));
    add.dialogs.fileAnswers << QStringList{"/pics/b.PNG", "/pics/a.png", "/missing/c.gif"}
                            << QStringList{"/one.gif"};
    add.command.chooseAndAdd();
    add.command.chooseAndAdd();

    QCOMPARE(add.list.texts(),
             (QStringList{"/pics/a.png", "/pics/b.PNG", "/pics/a.png", "/missing/c.gif", "/one.gif"}));
    const QList<ScriptedDialogs::Call> calls = add.dialogs.callsOf(QStringLiteral("files"));
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.first().title, QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
    QCOMPARE(calls.first().text, QStringLiteral("GIF or PNG Pictures (*.gif *.png *.GIF *.PNG)"));
    QVERIFY(add.dialogs.messages().isEmpty());
}

void TestAddFiles::dialogCancelled()
{
    Sandbox sandbox;
    Command add;
    add.command.chooseAndAdd();
    QCOMPARE(add.list.count(), 0);
    QCOMPARE(add.dialogs.callsOf(QStringLiteral("files")).size(), 1);
    QVERIFY(add.dialogs.messages().isEmpty());
}

void TestAddFiles::drop_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("expected");

    // Relative to the sandbox. Folder one holds a.png, notes.txt, .hidden, ~lock.png and
    // sub/b.gif; folder two holds c.png.
    QTest::newRow("files") << QStringList{"one/notes.txt", "two/c.png", "one/notes.txt"}
                           << QStringList{"one/notes.txt", "two/c.png", "one/notes.txt"};
    QTest::newRow("folder") << QStringList{"one"} << QStringList{"one/.hidden", "one/a.png", "one/notes.txt",
                                                                 "one/sub/b.gif"};
    QTest::newRow("folder with trailing slash") << QStringList{"one/sub/"} << QStringList{"one/sub/b.gif"};
    QTest::newRow("two folders") << QStringList{"two", "one"}
                                 << QStringList{"two/c.png", "one/.hidden", "one/a.png", "one/notes.txt",
                                                "one/sub/b.gif"};
    QTest::newRow("missing paths skipped") << QStringList{"gone.png", "two", "gone/"} << QStringList{"two/c.png"};
    QTest::newRow("file named like a lock file") << QStringList{"one/~lock.png"} << QStringList{"one/~lock.png"};
}

void TestAddFiles::drop()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);

    Sandbox sandbox;
    for (const char *file : {"one/a.png", "one/notes.txt", "one/.hidden", "one/~lock.png", "one/sub/b.gif",
                             "two/c.png"})
        sandbox.writeFile(QLatin1String(file));
    Command add;
    QStringList paths;
    for (const QString &path : dropped)
        paths << sandbox.path(path);
    add.command.addDropped(paths);

    // A folder's own files come first, by name; then those of the folders below.
    QStringList want;
    for (const QString &path : expected)
        want << sandbox.path(path);
    QCOMPARE(add.list.texts(), want);
    QVERIFY(add.dialogs.calls.isEmpty());
}

QTEST_MAIN(TestAddFiles)
#include "tst_addfiles.moc"
