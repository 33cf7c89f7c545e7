#include "ui/filelistview.h"

#include "core/appinfo.h"
#include "core/busystate.h"
#include "ui/cursorfile.h"
#include "services/filelist/filelistmodel.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>

namespace {

bool hasLocalFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

} // namespace

FileListView::FileListView(QWidget *parent)
    : QTreeView(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A path wider than its column gives way in the middle, so the file name stays in view;
    // each entry's tip shows its whole path.
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);

    // Entries are never dragged out to other programs; files from them may be dropped in.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    // Every move over the list counts for the window's pointer feedback.
    viewport()->setMouseTracking(true);
    header()->setMouseTracking(true);
    header()->installEventFilter(this);
}

void FileListView::setFileModel(FileListModel *model)
{
    m_model = model;
    setModel(model);
}

bool FileListView::isBusy() const
{
    return m_busy && m_busy->isBusy();
}

int FileListView::selectedRow() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return -1;
    return current.row();
}

void FileListView::RemoveSelectedFile()
{
    if (isBusy() || m_model->rowCount() == 0)
        return;
    const int row = selectedRow();
    if (row >= 0)
        m_model->removeAt(row);
}

void FileListView::ClearFileList()
{
    if (isBusy())
        return;
    m_model->clear();
}

void FileListView::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    const QModelIndex pressed = indexAt(event->position().toPoint());
    m_pressedOnEntry = pressed.isValid();
    if (!m_pressedOnEntry) {
        // Empty space: the selection stays (a double-click there removes the selected
        // entry), and the entry picked up last time, if any, keeps moving with the pointer.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
    // A press on an entry selects it and picks it up.
    if (!selectionModel()->isSelected(pressed))
        selectionModel()->setCurrentIndex(pressed, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_dragged = pressed;
    // The drag pointer is read afresh at every pick-up; without the file the usual pointer
    // stays and dragging works all the same.
    QCursor dragPointer;
    if (CursorFile::load(AppInfo::applicationFolder() + QLatin1String("/drag.ico"), &dragPointer))
        viewport()->setCursor(dragPointer);
}

void FileListView::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMovedOver();
    if (!m_dragging) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // While a button is down the pointer carries the picked-up text; the view's own drag
    // selection stays out of it.
    const QModelIndex under = indexAt(event->position().toPoint());
    if (!m_dragged.isValid() || !under.isValid())
        return;
    if (m_model->textAt(m_dragged.row()) == m_model->textAt(under.row()))
        return; // the same entry, or another entry with the same path
    exchangeWith(under, qRound(event->position().y()));
}

void FileListView::exchangeWith(const QModelIndex &under, int pointerY)
{
    const int from = m_dragged.row();
    const int to = under.row();
    m_model->exchange(from, to);
    setCurrentIndex(under);
    m_dragged = under;

    // Near the top or bottom edge of the list, bring the next entry in the direction of the
    // move into view so the text can be carried on past the visible part.
    const int margin = qMax(1, rowHeight(under));
    if (pointerY < margin && to > 0)
        scrollTo(m_model->index(to - 1));
    else if (pointerY >= viewport()->height() - margin && to + 1 < m_model->rowCount())
        scrollTo(m_model->index(to + 1));
}

void FileListView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    viewport()->unsetCursor();
    if (!m_pressedOnEntry) {
        event->accept(); // the view would clear the selection after a press on empty space
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // On an entry or on empty space alike, the selected entry goes.
    RemoveSelectedFile();
    event->accept();
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        RemoveSelectedFile();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        const int row = selectedRow();
        if (row >= 0)
            emit previewRequested(m_model->textAt(row));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FileListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The right-button press that opens the menu picked up the entry as every press does, but
    // its release goes to the menu: the pick-up ends here, or the entry would travel with the
    // pointer after the menu has closed.
    m_dragging = false;
    viewport()->unsetCursor();
    event->accept();
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString path = m_model->textAt(row);

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("listMenu"));
    QAction *preview = menu.addAction(tr("Preview"));
    preview->setObjectName(QStringLiteral("previewAction"));
    menu.setDefaultAction(preview);
    QAction *remove = menu.addAction(tr("Remove"));
    remove->setObjectName(QStringLiteral("removeAction"));
    remove->setEnabled(!isBusy());
    QAction *openFolder = menu.addAction(tr("Open Containing Folder"));
    openFolder->setObjectName(QStringLiteral("openFolderAction"));

    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(visualRect(currentIndex()).center());
    QAction *chosen = menu.exec(at);
    if (chosen == preview)
        emit previewRequested(path);
    else if (chosen == remove)
        RemoveSelectedFile(); // the run may have begun while the menu was open
    else if (chosen == openFolder)
        emit openFolderRequested(path);
}

void FileListView::acceptFileDrag(QDropEvent *event)
{
    if (!hasLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    // The list only reads the paths, so it asks for a copy: a source must never take the
    // drop for a move and remove its files.
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

void FileListView::dragEnterEvent(QDragEnterEvent *event)
{
    acceptFileDrag(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent *event)
{
    acceptFileDrag(event);
}

void FileListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void FileListView::dropEvent(QDropEvent *event)
{
    acceptFileDrag(event);
    if (!event->isAccepted())
        return;
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    // Adding a folder tree can take a while; let the drop finish first.
    QMetaObject::invokeMethod(
        this, [this, paths] { emit pathsDropped(paths); }, Qt::QueuedConnection);
}

bool FileListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header() && event->type() == QEvent::MouseMove)
        emit mouseMovedOver();
    return QTreeView::eventFilter(watched, event);
}
