#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The texts of the file list, in the order they were added; duplicates allowed, never sorted.
// Each entry also knows the folder it was added through (a folder added whole, dropped or
// handed to the program), so that "Keep folder structure" can save its result in the same
// sub-folder below the output folder; a file added alone has none. The list shows the text only,
// also as the entry's tip.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Entry
    {
        QString text;
        QString addedThrough; // the folder it was added through, ending with "/"; empty for a file alone
    };

    explicit FileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderText(const QString &text);

    void append(const QString &text);
    // Several entries at once, added through folder (empty: each added alone).
    void append(const QStringList &texts, const QString &folder = QString());
    void removeAt(int row);
    void clear();
    // The list becomes these entries, each with the folder it was added through.
    void setEntries(const QList<Entry> &entries);
    bool contains(const QString &text) const;
    // The text at a row; throws StepError for a row that is not in the list (an entry that
    // has been removed meanwhile, say).
    QString textAt(int row) const;
    int count() const { return int(m_texts.size()); }
    // Two entries change places, each with the folder it was added through.
    void exchange(int first, int second);
    const QStringList &texts() const { return m_texts; }
    // Every entry as it is now, in list order: what a run converts.
    QList<Entry> entries() const;

private:
    QStringList m_texts;
    // Beside m_texts, row for row.
    QStringList m_addedThrough;
    QString m_header;
};
