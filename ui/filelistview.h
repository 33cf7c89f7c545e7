#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTreeView>

class BusyState;
class FileListModel;

// ListView1: the list of image files, one column, items that hold only the path text.
//
// Entries are reordered by dragging inside the list: pressing on an entry picks it up, and as
// the pointer passes over another entry the two entries exchange their texts, so the picked-up
// text travels with the pointer. Nothing is ever dragged out of the list. Double-click and the
// Delete key remove the selected entry. Local files and folders dropped from other programs
// are handed on through pathsDropped. While the program is busy, nothing is removed.
// A right-click opens a menu for the selected entry: preview it, remove it (as Delete does), or
// open its folder; Space asks for its preview too.
class FileListView : public QTreeView
{
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);

    // The list the view shows and edits, and the state it asks before removing entries.
    void setFileModel(FileListModel *model);
    FileListModel *fileModel() const { return m_model; }
    void setBusyState(const BusyState *busy) { m_busy = busy; }

    // Removes the selected item unless the program is busy.
    void RemoveSelectedFile();
    // Removes every item unless the program is busy.
    void ClearFileList();

    // The in-list drag: whether a mouse button is down on the list, and the 1-based position
    // of the entry that moves with the pointer (0 when there is none or it was removed).
    bool isDragging() const { return m_dragging; }
    int draggedPosition() const { return m_dragged.isValid() ? m_dragged.row() + 1 : 0; }

signals:
    // Local paths dropped on the list from another program, in the dropped order. Sent just
    // after the drop has been accepted, so the program the paths came from is not kept
    // waiting while they are added.
    void pathsDropped(const QStringList &paths);
    // The mouse moved over the list (for the window's pointer feedback).
    void mouseMovedOver();
    // The user asked for the preview of an entry, or for the folder that holds it.
    void previewRequested(const QString &path);
    void openFolderRequested(const QString &path);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The selected entry's row; -1 when none is selected.
    int selectedRow() const;
    void exchangeWith(const QModelIndex &under, int pointerY);
    void acceptFileDrag(QDropEvent *event);
    bool isBusy() const;

    FileListModel *m_model = nullptr;
    const BusyState *m_busy = nullptr;
    bool m_dragging = false;
    bool m_pressedOnEntry = false;

    // Follows its entry when entries above it go, and becomes invalid when the entry goes.
    QPersistentModelIndex m_dragged;
};
