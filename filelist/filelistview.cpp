/*
 * Shows the paths held by its own FileListModel as a flat, single-selection, read-only list and
 * passes adding, lookup, removal and counting on to that model; removal and clearing do nothing
 * while the busy test reports true.
 */
#include "filelist/filelistview.h"

#include "filelist/filelistmodel.h"

#include <QHeaderView>

FileListView::FileListView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new FileListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long paths are not elided; the horizontal scroll bar reaches the rest.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

void FileListView::AddFileToList(const QString &path)
{
    m_model->append(path);
}

bool FileListView::FileListContains(const QString &text) const
{
    return m_model->contains(text);
}

void FileListView::RemoveSelectedFile()
{
    if (isBusy() || m_model->rowCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    // A current row that is not selected is left in place.
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return;
    m_model->removeAt(current.row());
}

void FileListView::ClearFileList()
{
    if (isBusy())
        return;
    m_model->clear();
}

int FileListView::count() const
{
    return m_model->rowCount();
}

QString FileListView::itemText(int position) const
{
    // From 1-based to 0-based: itemText(1) reads model row 0.
    return m_model->textAt(position - 1);
}
