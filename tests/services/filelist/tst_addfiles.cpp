#include "ui/form1.h"
#include "ui/filelistview.h"
#include "support/testhelpers.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

using namespace TestHelpers;

namespace {

struct Window
{
    Window()
        : form(dialogs)
    {
        form.Form_Load();
        list = form.findChild<FileListView *>(QStringLiteral("ListView1"));
        if (!list)
            qFatal("no ListView1");
    }

    ScriptedDialogs dialogs;
    Form1 form;
    FileListView *list = nullptr;
};

QMimeData *urlData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Passes the data over the list as a drag from another program would; returns whether the
// list would take it, and the action it asked for.
bool dragOver(FileListView *list, const QMimeData *data, Qt::DropAction *action = nullptr)
{
    const QPoint at(10, 10);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(list->viewport(), &move);
    if (action)
        *action = move.dropAction();
    return enter.isAccepted() && move.isAccepted();
}

void dropOn(FileListView *list, const QMimeData *data)
{
    QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
}

} // namespace

class TestAddFiles : public QObject
{
    Q_OBJECT

private slots:
    void dialogAddition();
    void dialogCancelled();
    void dropTakesOnlyLocalFiles_data();
    void dropTakesOnlyLocalFiles();
    void drop_data();
    void drop();
};

void TestAddFiles::dialogAddition()
{
    Sandbox sandbox;
    Window window;
    window.list->AddFileToList(QStringLiteral("/pics/a.png"));
    window.dialogs.fileAnswers << QStringList{"/pics/b.PNG", "/pics/a.png", "/missing/c.gif"}
                               << QStringList{"/one.gif"};
    auto *button = window.form.findChild<QPushButton *>(QStringLiteral("PushButton2"));
    button->click();
    // Adding does not look at the busy pointer, nor does it touch it.
    window.form.setMousePointer(Form1::Pointer::Busy);
    button->click();

    QCOMPARE(texts(window.list),
             (QStringList{"/pics/a.png", "/pics/b.PNG", "/pics/a.png", "/missing/c.gif", "/one.gif"}));
    QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Busy));
    const QList<ScriptedDialogs::Call> calls = window.dialogs.callsOf(QStringLiteral("files"));
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.first().title, QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
    QCOMPARE(calls.first().text, QStringLiteral("GIF or PNG Pictures (*.gif *.png *.GIF *.PNG)"));
    QVERIFY(window.dialogs.messages().isEmpty());
}

void TestAddFiles::dialogCancelled()
{
    Sandbox sandbox;
    Window window;
    window.form.findChild<QPushButton *>(QStringLiteral("PushButton2"))->click();
    QCOMPARE(window.list->count(), 0);
    QCOMPARE(window.dialogs.callsOf(QStringLiteral("files")).size(), 1);
    QVERIFY(window.dialogs.messages().isEmpty());
}

void TestAddFiles::dropTakesOnlyLocalFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");

    QTest::newRow("local files") << "files" << true;
    QTest::newRow("local and web addresses") << "mixed" << true;
    QTest::newRow("web addresses only") << "web" << false;
    QTest::newRow("plain text") << "text" << false;
    QTest::newRow("nothing") << "empty" << false;
}

void TestAddFiles::dropTakesOnlyLocalFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);

    Sandbox sandbox;
    Window window;
    const QString file = sandbox.writeFile(QStringLiteral("in/a.png"));
    QScopedPointer<QMimeData> data;
    if (kind == "files")
        data.reset(urlData({file}));
    else if (kind == "mixed")
        data.reset(urlData({QStringLiteral("https://example.com/b.png"), file}));
    else if (kind == "web")
        data.reset(urlData({QStringLiteral("https://example.com/b.png")}));
    else
        data.reset(new QMimeData);
    if (kind == "text")
        data->setText(file);

    Qt::DropAction action = Qt::IgnoreAction;
    QCOMPARE(dragOver(window.list, data.get(), &action), taken);
    if (taken) // the list only reads the paths: it never asks the source to move its files
        QCOMPARE(action, Qt::CopyAction);

    // The drop itself checks the data too: with the list made the drop target by a drag of
    // files, a drop of this data still adds nothing unless it carries local files. The drop
    // that follows shows that its turn has passed.
    QSignalSpy dropped(window.list, &FileListView::pathsDropped);
    QScopedPointer<QMimeData> marker(urlData({sandbox.writeFile(QStringLiteral("marker"))}));
    QVERIFY(dragOver(window.list, marker.get()));
    dropOn(window.list, data.get());
    QVERIFY(dragOver(window.list, marker.get()));
    dropOn(window.list, marker.get());
    // The marker's drop is the last one sent; once it has arrived, every drop has.
    while (dropped.isEmpty() || dropped.last().first().toStringList() != QStringList{sandbox.path("marker")})
        QVERIFY(dropped.wait());
    QCOMPARE(dropped.size(), taken ? 2 : 1);
    const QStringList expected = taken ? QStringList{file, sandbox.path("marker")}
                                       : QStringList{sandbox.path("marker")};
    QCOMPARE(texts(window.list), expected);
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
    Window window;
    QStringList paths;
    for (const QString &path : dropped)
        paths << sandbox.path(path);
    QScopedPointer<QMimeData> data(urlData(paths));
    QVERIFY(dragOver(window.list, data.get()));

    QSignalSpy droppedSpy(window.list, &FileListView::pathsDropped);
    dropOn(window.list, data.get());
    QVERIFY(droppedSpy.wait());
    QCOMPARE(droppedSpy.first().first().toStringList(), paths);

    // A folder's own files come first, in directory order; then those of the folders below.
    QStringList got = texts(window.list);
    QStringList want;
    for (const QString &path : expected)
        want << sandbox.path(path);
    auto folderOf = [](const QString &path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); };
    QCOMPARE(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(folderOf(got.at(i)), folderOf(want.at(i)));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    QCOMPARE(got, want);
    QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Default));
    QVERIFY(window.dialogs.calls.isEmpty());
}

QTEST_MAIN(TestAddFiles)
#include "tst_addfiles.moc"
