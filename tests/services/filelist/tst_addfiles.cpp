#include "services/filelist/addfilescommand.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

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
    void dialogFilters();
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
    QVERIFY(add.dialogs.messages().isEmpty());
}

// The dialog offers every kind of picture first, then GIF and PNG alone; a dialog may match
// the patterns case-sensitively, so they come in both letter cases.
void TestAddFiles::dialogFilters()
{
    Sandbox sandbox;
    Command add;
    add.command.chooseAndAdd();
    const QStringList filters = add.dialogs.callsOf(QStringLiteral("files")).first().text.split(QLatin1String(";;"));
    QCOMPARE(filters.size(), 2);
    QCOMPARE(filters.last(), QStringLiteral("GIF or PNG Pictures (*.gif *.png *.GIF *.PNG)"));
    const QRegularExpression shape(QStringLiteral("^All supported pictures \\(([^()]*)\\)$"));
    const QRegularExpressionMatch all = shape.match(filters.first());
    QVERIFY2(all.hasMatch(), qPrintable(filters.first()));
    const auto offered = [&](const QString &name) {
        const QStringList patterns = all.captured(1).split(QLatin1Char(' '));
        return std::any_of(patterns.cbegin(), patterns.cend(), [&](const QString &pattern) {
            return QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch();
        });
    };
    for (const char *name : {"a.png", "a.PNG", "a.gif", "a.GIF", "a.jpg", "a.JPG", "a.jpeg", "a.JPEG", "a.bmp",
                             "a.BMP", "a.tif", "a.TIF", "a.tiff", "a.TIFF", "a.webp", "a.WEBP", "a.ico", "a.ICO"})
        QVERIFY2(offered(QLatin1String(name)), name);
    for (const char *name : {"a.txt", "a.svg", "a.png.bak", "png"})
        QVERIFY2(!offered(QLatin1String(name)), name);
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
