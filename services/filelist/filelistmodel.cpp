/*
 * Holds the list as two row-aligned string lists, the shown texts and the folder each entry was
 * added through. Every method that changes the list changes both lists in the same order, inside
 * the model's begin/end notifications, so that views and entries() always see them the same
 * length. Reads of a row take the text only.
 */
#include "services/filelist/filelistmodel.h"

#include "core/steperror.h"

FileListModel::FileListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : m_texts.size();
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives no data instead of failing.
    if (!index.isValid() || index.row() >= m_texts.size())
        return QVariant();
    // The list may cut a long path short; its tip always shows it whole.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return m_texts.at(index.row());
    return QVariant();
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // With no header text set, the base class's default header applies.
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole && !m_header.isEmpty())
        return m_header;
    return QAbstractListModel::headerData(section, orientation, role);
}

bool FileListModel::setHeaderText(const QString &text)
{
    m_header = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    return true;
}

void FileListModel::append(const QString &text)
{
    const int row = m_texts.size();
    // New rows always go at the end; the order of the list is the order of adding.
    beginInsertRows(QModelIndex(), row, row);
    m_texts.append(text);
    // An empty folder marks the entry as a file added alone.
    m_addedThrough.append(QString());
    endInsertRows();
}

void FileListModel::append(const QStringList &texts, const QString &folder)
{
    if (texts.isEmpty())
        return;
    const int row = m_texts.size();
    // For example, 3 texts added to a list of 5 rows announce rows 5 to 7.
    beginInsertRows(QModelIndex(), row, row + texts.size() - 1);
    m_texts.append(texts);
    for (qsizetype i = 0; i < texts.size(); ++i)
        m_addedThrough.append(folder);
    endInsertRows();
}

void FileListModel::removeAt(int row)
{
    // row must be in the list; there is no check here, unlike textAt.
    beginRemoveRows(QModelIndex(), row, row);
    m_texts.removeAt(row);
    m_addedThrough.removeAt(row);
    endRemoveRows();
}

void FileListModel::clear()
{
    // A reset, not a removal of rows, tells views to drop everything at once.
    beginResetModel();
    m_texts.clear();
    m_addedThrough.clear();
    endResetModel();
}

void FileListModel::setEntries(const QList<Entry> &entries)
{
    // The whole list is replaced in one reset, so views are not notified once per entry.
    beginResetModel();
    m_texts.clear();
    m_addedThrough.clear();
    for (const Entry &entry : entries) {
        m_texts.append(entry.text);
        m_addedThrough.append(entry.addedThrough);
    }
    endResetModel();
}

QString FileListModel::textAt(int row) const
{
    if (row < 0 || row >= m_texts.size())
        throw StepError(tr("Index out of bounds: the list has no entry %1.").arg(row + 1));
    return m_texts.at(row);
}

bool FileListModel::contains(const QString &text) const
{
    // Matching is exact, so "A.png" and "a.png" count as different entries.
    return m_texts.contains(text, Qt::CaseSensitive);
}

void FileListModel::exchange(int first, int second)
{
    // Both lists swap together so each text keeps its folder; the rows must be valid.
    m_texts.swapItemsAt(first, second);
    m_addedThrough.swapItemsAt(first, second);
    for (const int row : {first, second}) {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
}

QList<FileListModel::Entry> FileListModel::entries() const
{
    QList<Entry> list;
    list.reserve(m_texts.size());
    // The two lists are paired by row, which is why they must stay the same length.
    for (qsizetype row = 0; row < m_texts.size(); ++row)
        list.append({m_texts.at(row), m_addedThrough.at(row)});
    return list;
}
