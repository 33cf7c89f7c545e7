/*
 * Drives a FileListView over a real FileListModel and BusyState with mouse, key, help and
 * context-menu events sent straight to the view or its viewport. The helpers address entries by
 * 1-based position, as the data rows do, and Window shows the view at a fixed size before the
 * entries arrive. The tests cover adding, removal and its refusal while busy, preview and folder
 * requests, clearing, exchanging entries by dragging, scrolling at the margins, the drag pointer
 * read from drag.ico, and the tips. Most tests make a Sandbox first, which also points the
 * application folder at a temporary one.
 */
#include "core/busystate.h"
#include "services/filelist/filelistmodel.h"
#include "ui/filelistview.h"
#include "support/testhelpers.h"
#include "support/sandbox.h"

#include <QFile>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>

using namespace TestHelpers;

namespace {

// Builds a mouse event as Qt reports one. A move names no button and a release holds none, while a
// move holds the given button, left unless named, only while the view says it is dragging. So in
// "p2 r m5" the move after the release is a plain hover.
void mouse(FileListView *list, QEvent::Type type, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *viewport = list->viewport();
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove && !list->isDragging())
        held = Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// What the system sends for a double-click: press, release, double-click, release.
void doubleClick(FileListView *list, const QPoint &at)
{
    mouse(list, QEvent::MouseButtonPress, at);
    mouse(list, QEvent::MouseButtonRelease, at);
    mouse(list, QEvent::MouseButtonDblClick, at);
    mouse(list, QEvent::MouseButtonRelease, at);
}

void key(FileListView *list, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Key presses go to the view itself, unlike the mouse events, which go to its viewport.
    QKeyEvent event(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(list, &event);
}

QPoint centreOf(const FileListView *list, int position)
{
    // Position 1 is row 0, so centreOf(list, 2) is the middle of the second entry's rectangle, in
    // viewport coordinates.
    return list->visualRect(list->model()->index(position - 1, 0)).center();
}

// A point on the list below the last entry.
QPoint emptySpace(const FileListView *list)
{
    // The point is 3 pixels above the viewport's bottom edge. exchange checks that no entry lies
    // there, which holds only while the list is shorter than the view.
    return QPoint(20, list->viewport()->height() - 3);
}

int selectedPosition(const FileListView *list)
{
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    // 1-based like centreOf; 0 when nothing, or more than one row, is selected.
    return selected.size() == 1 ? selected.first().row() + 1 : 0;
}

// The texts of the list the view shows, first to last.
QStringList texts(const FileListView *list)
{
    return list->fileModel()->texts();
}

// The list view alone, at its size in the window, shown, on a list of the given entries.
struct Window
{
    // Entries are appended only after the view is shown and exposed, so they arrive as rows
    // inserted into a visible view.
    explicit Window(const QStringList &entries)
    {
        view.setFileModel(&files);
        view.setBusyState(&busy);
        view.resize(520, 169);
        view.show();
        // visualRect and indexAt are used throughout, so a view that never appears stops the whole
        // test program rather than one test.
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("list view not shown");
        files.append(entries);
    }

    // Members are destroyed in reverse order, so the model and the busy state outlive the view
    // that was given their addresses.
    FileListModel files;
    BusyState busy;
    FileListView view;
    FileListView *list = &view;
};

QStringList numbered(int count)
{
    QStringList entries;
    // Zero-padded to three digits, so 7 becomes /pictures/007.png and 200 becomes
    // /pictures/200.png, and every text differs.
    for (int i = 1; i <= count; ++i)
        entries << QStringLiteral("/pictures/%1.png").arg(i, 3, 10, QLatin1Char('0'));
    return entries;
}

} // namespace

class TestFileListView : public QObject
{
    Q_OBJECT

private slots:
    void addAndContains();
    void removal_data();
    void removal();
    void removalOnEmptyList();
    void menuAndSpace_data();
    void menuAndSpace();
    void clearing();
    void exchange_data();
    void exchange();
    void autoScroll_data();
    void autoScroll();
    void dragPointer_data();
    void dragPointer();
    void tips();
};

void TestFileListView::addAndContains()
{
    Sandbox sandbox;
    Window window({});
    FileListView *list = window.list;
    FileListModel &files = window.files;
    QCOMPARE(list->fileModel()->count(), 0);
    QVERIFY(!files.contains(QStringLiteral("/a.png")));
    // Appending keeps both order and duplicates, so /b/Z.png appears twice.
    list->fileModel()->append(QStringLiteral("/b/Z.png"));
    list->fileModel()->append(QStringLiteral("//server/share/a.png"));
    list->fileModel()->append(QStringLiteral("/b/Z.png"));
    files.append(QStringList{QStringLiteral("/c.gif"), QStringLiteral("relative name")});
    QCOMPARE(texts(list), (QStringList{"/b/Z.png", "//server/share/a.png", "/b/Z.png", "/c.gif", "relative name"}));
    // contains compares whole texts exactly, with no case folding and no merging of doubled
    // slashes.
    QVERIFY(files.contains(QStringLiteral("/b/Z.png")));
    QVERIFY(!files.contains(QStringLiteral("/b/z.png")));
    QVERIFY(!files.contains(QStringLiteral("/b//Z.png")));
    // Nothing is selected by adding, and no item has more than its text.
    QCOMPARE(selectedPosition(list), 0);
    QCOMPARE(list->model()->columnCount(), 1);
    // An invalid decoration role means the entries carry no icon.
    QVERIFY(!list->model()->index(0, 0).data(Qt::DecorationRole).isValid());
}

void TestFileListView::removal_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QStringList>("expected");

    // Only Delete (with or without Shift), a double-click and the menu's Remove take /b.png out,
    // and none of them does while busy. Backspace, a letter and Space leave all three entries.
    const QStringList all{"/a.png", "/b.png", "/c.png"};
    const QStringList withoutB{"/a.png", "/c.png"};
    QTest::newRow("Delete key") << "delete" << false << withoutB;
    QTest::newRow("Shift+Delete") << "shift-delete" << false << withoutB;
    QTest::newRow("double-click on the entry") << "double-click entry" << false << withoutB;
    QTest::newRow("double-click on empty space") << "double-click space" << false << withoutB;
    QTest::newRow("Backspace") << "backspace" << false << all;
    QTest::newRow("letter key") << "letter" << false << all;
    QTest::newRow("Delete key while busy") << "delete" << true << all;
    QTest::newRow("double-click while busy") << "double-click entry" << true << all;
    QTest::newRow("menu's Remove") << "menu remove" << false << withoutB;
    QTest::newRow("menu's Remove while busy") << "menu remove" << true << all;
    QTest::newRow("Space") << "space" << false << all;
}

void TestFileListView::removal()
{
    QFETCH(QString, action);
    QFETCH(bool, busy);
    QFETCH(QStringList, expected);

    Sandbox sandbox;
    Window window({"/a.png", "/b.png", "/c.png"});
    FileListView *list = window.list;
    // A press and release on the second entry select it, since every removal acts on the
    // selection.
    mouse(list, QEvent::MouseButtonPress, centreOf(list, 2));
    mouse(list, QEvent::MouseButtonRelease, centreOf(list, 2));
    QCOMPARE(selectedPosition(list), 2);
    // The busy state begins after the selection is made, so only the removal itself meets it.
    if (busy)
        window.busy.begin();

    // A double-click on empty space acts on the selection too, so it also removes /b.png. While
    // busy, the menu's Remove cannot be chosen, so chooseFromContextMenu closes the menu with
    // Escape and returns false.
    if (action == "delete")
        key(list, Qt::Key_Delete);
    else if (action == "shift-delete")
        key(list, Qt::Key_Delete, Qt::ShiftModifier);
    else if (action == "backspace")
        key(list, Qt::Key_Backspace);
    else if (action == "letter")
        key(list, Qt::Key_X);
    else if (action == "double-click entry")
        doubleClick(list, centreOf(list, 2));
    else if (action == "double-click space")
        doubleClick(list, emptySpace(list));
    else if (action == "menu remove")
        QCOMPARE(chooseFromContextMenu(list->viewport(), centreOf(list, 2), "removeAction"), !busy);
    else if (action == "space")
        key(list, Qt::Key_Space);

    QCOMPARE(texts(list), expected);
}

void TestFileListView::menuAndSpace_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected"); // the entry selected before, 0 for none
    QTest::addColumn<QString>("request"); // "preview", "folder" or none
    QTest::addColumn<QString>("path");

    // With selected 0, the menu opens on entry 2, whose right-click selects it, so the path is
    // /b.png. With -1, nothing is selected, and the menu on empty space or Space finds no entry.
    QTest::newRow("menu's Preview") << "previewAction" << 0 << "preview" << "/b.png";
    QTest::newRow("menu's Open Containing Folder") << "openFolderAction" << 0 << "folder" << "/b.png";
    // An empty action opens the menu on entry 2 and closes it with Escape, so no request follows.
    QTest::newRow("menu closed") << "" << 0 << "" << "";
    // Like a double-click there, the menu on empty space acts on the selected entry.
    QTest::newRow("menu on empty space") << "previewAction" << 3 << "preview" << "/c.png";
    QTest::newRow("menu on empty space, none selected") << "previewAction" << -1 << "" << "";
    QTest::newRow("Space") << "space" << 3 << "preview" << "/c.png";
    QTest::newRow("Space, none selected") << "space" << -1 << "" << "";
}

// The menu of a right-click on an entry (which selects it) and Space on the selected entry ask
// for its preview or its folder. Afterwards the pointer carries no entry: the menu took the
// right button's release, and a move over another entry must not exchange them.
void TestFileListView::menuAndSpace()
{
    QFETCH(QString, action);
    QFETCH(int, selected);
    QFETCH(QString, request);
    QFETCH(QString, path);

    Sandbox sandbox;
    const QStringList entries{"/a.png", "/b.png", "/c.png", "/d.png"};
    Window window(entries);
    FileListView *list = window.list;
    // Only positive values select. 0 and -1 both start with no selection and differ only in where
    // the menu opens.
    if (selected > 0) {
        mouse(list, QEvent::MouseButtonPress, centreOf(list, selected));
        mouse(list, QEvent::MouseButtonRelease, centreOf(list, selected));
    }
    QSignalSpy previews(list, &FileListView::previewRequested);
    QSignalSpy folders(list, &FileListView::openFolderRequested);

    // Space acts on the selection. The menu opens on entry 2 when selected is 0, and on empty
    // space otherwise.
    if (action == "space")
        key(list, Qt::Key_Space);
    else
        chooseFromContextMenu(list->viewport(), selected == 0 ? centreOf(list, 2) : emptySpace(list),
                              action.isEmpty() ? nullptr : qPrintable(action));

    QCOMPARE(previews.count(), request == "preview" ? 1 : 0);
    QCOMPARE(folders.count(), request == "folder" ? 1 : 0);
    // The signal's first argument is the entry's path.
    if (!request.isEmpty())
        QCOMPARE((request == "preview" ? previews : folders).first().first().toString(), path);
    QVERIFY(!list->isDragging());
    // A move over entry 4 with no drag in progress must leave the order as it was.
    mouse(list, QEvent::MouseMove, centreOf(list, 4));
    QCOMPARE(texts(list), entries);
}

void TestFileListView::removalOnEmptyList()
{
    Sandbox sandbox;
    Window window({});
    key(window.list, Qt::Key_Delete);
    doubleClick(window.list, emptySpace(window.list));
    // Called directly as well as through the key and the double-click; all three must do nothing
    // on an empty list.
    window.list->RemoveSelectedFile();
    QCOMPARE(window.list->fileModel()->count(), 0);

    // With entries but none selected, nothing goes either.
    window.list->fileModel()->append(QStringLiteral("/a.png"));
    key(window.list, Qt::Key_Delete);
    QCOMPARE(window.list->fileModel()->count(), 1);
}

void TestFileListView::clearing()
{
    Sandbox sandbox;
    Window window({"/a.png", "/b.png"});
    window.busy.begin();
    // Refused while busy, so both entries stay.
    window.list->ClearFileList();
    QCOMPARE(window.list->fileModel()->count(), 2);
    window.busy.end();
    window.list->ClearFileList();
    QCOMPARE(window.list->fileModel()->count(), 0);
    // Clearing an already empty list changes nothing.
    window.list->ClearFileList();
    QCOMPARE(window.list->fileModel()->count(), 0);
}

void TestFileListView::exchange_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("dragged");

    // Steps: pN presses on entry N, p0 on empty space, mN moves over entry N, r releases,
    // d presses Delete.
    const QStringList five{"/1", "/2", "/3", "/4", "/5"};
    // Each move exchanges the carried entry with the one under the pointer, and the carried
    // entry's new position becomes the dragged and selected one. So p2 m5 swaps /2 and /5, leaving
    // /2 at position 5.
    QTest::newRow("2 over 5 in one move") << five << "p2 m5" << QStringList{"/1", "/5", "/3", "/4", "/2"} << 5 << 5;
    // Step by step: m3 gives /1 /3 /2 /4 /5, then m4 gives /1 /3 /4 /2 /5.
    QTest::newRow("2 down step by step") << five << "p2 m3 m4" << QStringList{"/1", "/3", "/4", "/2", "/5"} << 4
                                         << 4;
    // m2 gives /1 /4 /3 /2 /5 with /4 at position 2; m3 then swaps it with /3, so it ends at
    // position 3.
    QTest::newRow("4 up and back") << five << "p4 m2 m3" << QStringList{"/1", "/3", "/4", "/2", "/5"} << 3 << 3;
    QTest::newRow("over itself") << five << "p3 m3" << five << 3 << 3;
    // Moving over an entry with the same text exchanges nothing, so the carried /x stays at
    // position 2.
    QTest::newRow("equal texts") << QStringList{"/1", "/x", "/3", "/4", "/x"} << "p2 m5 m5"
                                 << QStringList{"/1", "/x", "/3", "/4", "/x"} << 2 << 2;
    // m3 meets the other /x and does nothing; m4 then swaps position 2 with 4, giving /1 /4 /x /x
    // /5.
    QTest::newRow("equal texts passed on the way") << QStringList{"/1", "/x", "/x", "/4", "/5"} << "p2 m3 m4"
                                                   << QStringList{"/1", "/4", "/x", "/x", "/5"} << 4 << 4;
    QTest::newRow("no button held") << five << "p2 r m5" << five << 2 << 2;
    // The press on empty space picks up the selected /2 again, and m4 swaps it with /4.
    QTest::newRow("press on empty space carries the last entry") << five << "p2 r p0 m4"
                                                                 << QStringList{"/1", "/4", "/3", "/2", "/5"} << 4
                                                                 << 4;
    // Removing the selected entry selects the one that takes its place; the removed entry
    // itself is gone from the drag.
    QTest::newRow("removed entry no longer moves") << five << "p2 r d p0 m1 m4"
                                                   << QStringList{"/1", "/3", "/4", "/5"} << 2 << 0;
    // A right-button press also starts a drag. The following move reports the left button, the
    // default in mouse(), and still swaps /2 with /1.
    QTest::newRow("right button drags too") << five << "P2 m1" << QStringList{"/2", "/1", "/3", "/4", "/5"} << 1
                                            << 1;
}

void TestFileListView::exchange()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, steps);
    QFETCH(QStringList, expected);
    QFETCH(int, selected);
    QFETCH(int, dragged);

    Sandbox sandbox;
    // Starts empty so that each entry can be appended with its own addedThrough; for example, /2
    // gets /through/2/.
    Window window({});
    // Each entry as if added through a folder of its own, which must move with its text.
    for (const QString &entry : entries)
        window.files.append(QStringList{entry}, QLatin1String("/through") + entry + QLatin1Char('/'));
    FileListView *list = window.list;
    // Guards p0: empty space must hit no entry, or the press would pick one up.
    QVERIFY(!list->indexAt(emptySpace(list)).isValid());
    QPoint last;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        // The number after the letter. "r" and "d" have none and read as 0, which maps to empty
        // space.
        const int position = step.mid(1).toInt();
        const QPoint at = position > 0 ? centreOf(list, position) : emptySpace(list);
        switch (step.at(0).toLatin1()) {
        case 'p':
            mouse(list, QEvent::MouseButtonPress, at);
            QVERIFY(list->isDragging());
            break;
        case 'P':
            mouse(list, QEvent::MouseButtonPress, at, Qt::RightButton);
            break;
        case 'm':
            mouse(list, QEvent::MouseMove, at);
            break;
        case 'r':
            // Releases where the pointer last was over an entry, as a real release would.
            mouse(list, QEvent::MouseButtonRelease, last);
            QVERIFY(!list->isDragging());
            break;
        case 'd':
            key(list, Qt::Key_Delete);
            break;
        }
        // last follows only points over entries, so a release after p0 still lands on an entry.
        if (position > 0)
            last = at;
    }
    QCOMPARE(texts(list), expected);
    // Every entry's addedThrough still matches its own text, so the exchanges moved both fields
    // together.
    for (const FileListModel::Entry &entry : window.files.entries())
        QCOMPARE(entry.addedThrough, QLatin1String("/through") + entry.text + QLatin1Char('/'));
    QCOMPARE(selectedPosition(list), selected);
    QCOMPARE(list->draggedPosition(), dragged);
    // Ends any drag still in progress so the view is left idle.
    mouse(list, QEvent::MouseButtonRelease, last);
    QVERIFY(!list->isDragging());
}

void TestFileListView::autoScroll_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("scroll"); // -1 up, 0 none, 1 down

    QTest::newRow("top margin") << "top" << -1;
    QTest::newRow("bottom margin") << "bottom" << 1;
    QTest::newRow("middle") << "middle" << 0;
    // first and last sit at margins where the list cannot scroll further. same puts the pointer on
    // an entry whose text equals the carried one, so nothing is exchanged and nothing scrolls.
    QTest::newRow("top margin, first entry") << "first" << 0;
    QTest::newRow("bottom margin, last entry") << "last" << 0;
    QTest::newRow("top margin, same text") << "same" << 0;
}

void TestFileListView::autoScroll()
{
    QFETCH(QString, where);
    QFETCH(int, scroll);

    Sandbox sandbox;
    // 200 entries are far more than the view shows, so from row 100 the list can scroll both ways.
    QStringList entries = numbered(200);
    // The entry at the top (101, see below) carries the path of the one picked up (103).
    if (where == "same")
        entries[100] = entries.at(102);
    Window window(entries);
    FileListView *list = window.list;
    QAbstractItemModel *model = list->model();
    // The rows that fit are the viewport height divided by one row's height. At least four leave
    // room for the picked entry two rows below the top and a separate middle target.
    const int rows = list->viewport()->height() / list->visualRect(model->index(0, 0)).height();
    QVERIFY(rows >= 4);

    // Start with entry 101 at the top (or the list's first or last page), and pick up an
    // entry in the middle of the visible part.
    if (where == "last")
        list->scrollToBottom();
    else
        list->scrollTo(model->index(where == "first" ? 0 : 100, 0), QAbstractItemView::PositionAtTop);
    const int height = list->viewport()->height();
    const int topRow = list->indexAt(QPoint(5, 1)).row();
    // For last, the bottom row is taken as 199, the final entry, rather than read from the
    // viewport.
    const int bottomRow = where == "last" ? 199 : list->indexAt(QPoint(5, height - 2)).row();
    QVERIFY(topRow >= 0);
    QVERIFY(bottomRow > topRow + 2);
    // For top, row 100 is at the top, the picked entry is row 102, and the target is row 100.
    const int picked = topRow + 2;
    if (where == "same")
        QCOMPARE(list->fileModel()->textAt(topRow), list->fileModel()->textAt(picked));
    mouse(list, QEvent::MouseButtonPress, list->visualRect(model->index(picked, 0)).center());

    // The middle case moves to the row just below the top, away from both margins.
    int target = topRow + 1;
    QPoint at = list->visualRect(model->index(target, 0)).center();
    if (where == "top" || where == "first" || where == "same") {
        target = topRow;
        at = QPoint(5, 1);
    } else if (where == "bottom" || where == "last") {
        target = bottomRow;
        // The point lies inside the bottom row and at least 2 pixels above the viewport's edge.
        // The check below keeps it within one row height of the bottom, the margin that scrolls.
        at = QPoint(5, qMin(height - 2, list->visualRect(model->index(bottomRow, 0)).bottom() - 1));
        QVERIFY(at.y() >= height - list->visualRect(model->index(bottomRow, 0)).height());
    }
    QCOMPARE(list->indexAt(at).row(), target);
    const int scrollBefore = list->verticalScrollBar()->value();
    mouse(list, QEvent::MouseMove, at);
    mouse(list, QEvent::MouseButtonRelease, at);

    // For same, the texts are equal anyway, so only the scroll is checked.
    if (where != "same")
        QCOMPARE(list->fileModel()->textAt(target), entries.at(picked));
    const int scrollAfter = list->verticalScrollBar()->value();
    if (scroll == 0) {
        QCOMPARE(scrollAfter, scrollBefore);
    } else {
        // Reduces the change to its sign; a smaller value means the list scrolled up, giving -1.
        QCOMPARE(scrollAfter < scrollBefore ? -1 : scrollAfter > scrollBefore ? 1 : 0, scroll);
        // The entry beyond the moved one has come into full view.
        const QRect beyond = list->visualRect(model->index(target + scroll, 0));
        // For top, the row above the target, row 99, must now lie wholly inside the viewport.
        QVERIFY(list->viewport()->rect().contains(beyond));
    }
}

void TestFileListView::dragPointer_data()
{
    QTest::addColumn<bool>("withIcon");
    QTest::newRow("drag.ico in the program's folder") << true;
    QTest::newRow("no drag.ico") << false;
}

void TestFileListView::dragPointer()
{
    QFETCH(bool, withIcon);
    Sandbox sandbox;
    // VITRELLO_SOURCE_DIR names the source tree. The icon is copied into the sandbox's application
    // folder, the program's folder for the duration of the test.
    if (withIcon)
        QVERIFY(QFile::copy(qEnvironmentVariable("VITRELLO_SOURCE_DIR") + "/resources/appfiles/drag.ico",
                            sandbox.applicationFolder() + "/drag.ico"));
    Window window({"/1", "/2", "/3"});
    FileListView *list = window.list;
    QWidget *viewport = list->viewport();

    mouse(list, QEvent::MouseButtonPress, centreOf(list, 1));
    // WA_SetCursor is set only once a cursor has been set on the viewport, which happens only when
    // the icon is present.
    QCOMPARE(viewport->testAttribute(Qt::WA_SetCursor), withIcon);
    if (withIcon)
        QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor);
    mouse(list, QEvent::MouseMove, centreOf(list, 3));
    // The move over entry 3 swaps it with the carried entry 1.
    QCOMPARE(texts(list), (QStringList{"/3", "/2", "/1"}));
    mouse(list, QEvent::MouseButtonRelease, centreOf(list, 3));
    // Back to the window's own pointer.
    QVERIFY(!viewport->testAttribute(Qt::WA_SetCursor));

    // The file is read at every pick-up: once it is gone, the next one shows no drag pointer.
    QFile::remove(sandbox.applicationFolder() + "/drag.ico");
    // The icon is gone, and in the row without one the remove simply fails, so this pick-up sets
    // no cursor.
    mouse(list, QEvent::MouseButtonPress, centreOf(list, 2));
    QVERIFY(!viewport->testAttribute(Qt::WA_SetCursor));
    mouse(list, QEvent::MouseButtonRelease, centreOf(list, 2));

    // Entries never leave the list as dragged data.
    QVERIFY(!list->dragEnabled());
}

// Each entry's tip is its whole path, however much of it the list shows; away from the
// entries the list's own hint shows.
void TestFileListView::tips()
{
    // Eight 40-character folders, each with its slash, put 328 characters between /pictures/ and
    // the file name, far wider than the view.
    const QString deep = QStringLiteral("/pictures/")
                         + QString(40, QLatin1Char('d')).append(QLatin1Char('/')).repeated(8)
                         + QStringLiteral("holiday at the lake.png");
    Window window({QStringLiteral("/pictures/a.png"), deep});
    FileListView *list = window.list;
    // The list's own hint, expected only away from the entries.
    list->setToolTip(QStringLiteral("Drag and drop files here."));
    const auto tipAt = [list](const QPoint &at) {
        // A tooltip event at a viewport point, as the system sends when the pointer rests there;
        // QToolTip::text() then reads the tip that is showing.
        QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        return QToolTip::text();
    };
    QCOMPARE(tipAt(centreOf(list, 2)), deep);
    QCOMPARE(tipAt(centreOf(list, 1)), QStringLiteral("/pictures/a.png"));
    QCOMPARE(tipAt(emptySpace(list)), QStringLiteral("Drag and drop files here."));
}

// Creates the application and runs each private slot in turn, once per data row where a matching
// _data slot exists.
QTEST_MAIN(TestFileListView)
#include "tst_filelistview.moc"
