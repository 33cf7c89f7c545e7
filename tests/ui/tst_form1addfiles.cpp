#include "ui/form1.h"
#include "ui/filelistview.h"
#include "services/filelist/filelistmodel.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <algorithm>

using namespace TestHelpers;

namespace {

struct Window
{
    Window()
        : form(dialogs)
    {
        form.Form_Load();
        list = control<FileListView>(form, "ListView1");
        addFiles = control<QPushButton>(form, "PushButton2");
        addFolder = control<QPushButton>(form, "PushButton3");
    }

    QStringList texts() const { return list->fileModel()->texts(); }

    ScriptedDialogs dialogs;
    Form1 form;
    FileListView *list = nullptr;
    QPushButton *addFiles = nullptr;
    QPushButton *addFolder = nullptr;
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

// The window's part in adding files: the buttons and the drops on the list reach the add
// commands, and the pointer shows the busy state. What the commands add is tested with the
// commands alone in tests/services/filelist.
class TestForm1AddFiles : public QObject
{
    Q_OBJECT

private slots:
    void addFilesButton();
    void dropTakesOnlyLocalFiles_data();
    void dropTakesOnlyLocalFiles();
    void drop_data();
    void drop();
    void addFolderPointer_data();
    void addFolderPointer();
    void droppedFolderCannotBeListed();
    void closingWindowStops();
};

void TestForm1AddFiles::addFilesButton()
{
    Sandbox sandbox;
    Window window;
    window.list->fileModel()->append(QStringLiteral("/pics/a.png"));
    window.dialogs.fileAnswers << QStringList{"/pics/b.PNG"} << QStringList{"/one.gif"};
    window.addFiles->click();
    // Adding does not look at the busy pointer, nor does it touch it.
    window.form.setMousePointer(Form1::Pointer::Busy);
    window.addFiles->click();

    QCOMPARE(window.texts(), (QStringList{"/pics/a.png", "/pics/b.PNG", "/one.gif"}));
    QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Busy));
    QCOMPARE(window.dialogs.callsOf(QStringLiteral("files")).size(), 2);
    QVERIFY(window.dialogs.messages().isEmpty());
}

void TestForm1AddFiles::dropTakesOnlyLocalFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");

    QTest::newRow("local files") << "files" << true;
    QTest::newRow("local and web addresses") << "mixed" << true;
    QTest::newRow("web addresses only") << "web" << false;
    QTest::newRow("plain text") << "text" << false;
    QTest::newRow("nothing") << "empty" << false;
}

void TestForm1AddFiles::dropTakesOnlyLocalFiles()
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
    QCOMPARE(window.texts(), expected);
}

void TestForm1AddFiles::drop_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("expected"); // "path|folder": added through that folder

    // Relative to the sandbox. Folder one holds a.png and sub/b.gif; folder two holds c.png.
    QTest::newRow("files") << QStringList{"one/a.png", "two/c.png", "one/a.png"}
                           << QStringList{"one/a.png", "two/c.png", "one/a.png"};
    QTest::newRow("file and folder") << QStringList{"two/c.png", "one"}
                                     << QStringList{"two/c.png", "one/a.png|one", "one/sub/b.gif|one"};
}

void TestForm1AddFiles::drop()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);

    Sandbox sandbox;
    for (const char *file : {"one/a.png", "one/sub/b.gif", "two/c.png"})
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

    QStringList want;
    for (const QString &entry : expected) {
        const QString through = entry.section(QLatin1Char('|'), 1);
        want << sandbox.path(entry.section(QLatin1Char('|'), 0, 0))
                    + (through.isEmpty() ? QString() : QLatin1Char('|') + sandbox.path(through) + QLatin1Char('/'));
    }
    QStringList listed;
    for (const FileListModel::Entry &entry : window.list->fileModel()->entries())
        listed << entry.text + (entry.addedThrough.isEmpty() ? QString() : QLatin1Char('|') + entry.addedThrough);
    QCOMPARE(listed, want);
    QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Default));
    QVERIFY(window.dialogs.calls.isEmpty());
}

void TestForm1AddFiles::addFolderPointer_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("walks");
    QTest::addColumn<bool>("removed");

    QTest::newRow("cancelled at the extension") << QStringList{} << false << false;
    QTest::newRow("cancelled at the picker") << QStringList{"png"} << false << false;
    QTest::newRow("folder walked") << QStringList{"png", "pics"} << true << false;
    // Removed by another program once the walk has found it: it cannot be listed.
    QTest::newRow("folder that cannot be listed") << QStringList{"*", "pics"} << true << true;
}

// "Add All File(s) In Folder" from its button: the busy pointer is shown during the walk
// only, and the default one is back however the command ends.
void TestForm1AddFiles::addFolderPointer()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, walks);
    QFETCH(bool, removed);

    Sandbox sandbox;
    const QString png = sandbox.writeFile(QStringLiteral("pics/a.png"));
    Window window;
    if (!answers.isEmpty())
        window.dialogs.textAnswers << answers.first();
    const QString folder = answers.size() > 1 ? sandbox.path(answers.at(1)) : QString();
    if (!folder.isEmpty())
        window.dialogs.folderAnswers << folder;
    const bool listable = !folder.isEmpty() && !removed;

    // The window handles its events during the walk, and shows the busy pointer meanwhile.
    int pointerDuringWalk = -1;
    QTimer::singleShot(0, &window.form, [&] { pointerDuringWalk = window.form.mousePointer(); });
    if (removed)
        QTimer::singleShot(0, &window.form, [&] { QDir(folder).removeRecursively(); });
    window.addFolder->click();
    if (walks)
        QCOMPARE(pointerDuringWalk, int(Form1::Pointer::Busy));
    QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Default));
    QCOMPARE(window.texts(), listable ? QStringList{png} : QStringList{});
    QCOMPARE(window.dialogs.messages().size(), walks && !listable ? 1 : 0);
}

// A folder dropped on the window's list that cannot be listed is reported, and the rest of
// the drop is added. The folder is removed by another
// program while the walk lets events through: it has been found, but cannot be listed.
void TestForm1AddFiles::droppedFolderCannotBeListed()
{
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder(QStringLiteral("pics"));
    sandbox.writeFile(QStringLiteral("pics/a.png"));
    const QString after = sandbox.writeFile(QStringLiteral("after.png"));
    const QString before = sandbox.writeFile(QStringLiteral("before.png"));
    Window window;

    // The removal is set off as the dropped file ahead of the folder is added, so that it
    // runs while the folder is walked.
    QMetaObject::Connection trigger;
    trigger = connect(window.list->model(), &QAbstractItemModel::rowsInserted, &window.form, [&] {
        disconnect(trigger);
        QTimer::singleShot(0, &window.form, [&] { QDir(folder).removeRecursively(); });
    });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(before), QUrl::fromLocalFile(folder), QUrl::fromLocalFile(after)});
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.list->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.list->viewport(), &drop);
    QSignalSpy spy(window.list, &FileListView::pathsDropped);
    QVERIFY(spy.wait());
    QVERIFY(!QFileInfo::exists(folder));

    // The report itself is checked with the commands alone (tst_addfolder).
    QCOMPARE(window.dialogs.messages().size(), 1);
    QCOMPARE(window.texts(), (QStringList{before, after}));
    QCOMPARE(window.form.mousePointer(), int(Form1::Pointer::Default));
}

void TestForm1AddFiles::closingWindowStops()
{
    Sandbox sandbox;
    for (int i = 0; i < 30; ++i)
        sandbox.writeFile(QStringLiteral("tree/f%1/a.png").arg(i));
    Window window;
    window.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    QSignalSpy closed(&window.form, &Form1::windowClosed);
    window.dialogs.textAnswers << QStringLiteral("*");
    window.dialogs.folderAnswers << sandbox.path(QStringLiteral("tree"));
    QTimer::singleShot(0, &window.form, [&] { window.form.close(); });
    window.addFolder->click();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(window.list->fileModel()->count(), 0);
}

QTEST_MAIN(TestForm1AddFiles)
#include "tst_form1addfiles.moc"
