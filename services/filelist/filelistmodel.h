#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The texts of the file list, in the order they were added; duplicates allowed, never sorted.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit FileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderText(const QString &text);

    void append(const QString &text);
    void append(const QStringList &texts);
    void removeAt(int row);
    void clear();
    bool contains(const QString &text) const;
    // The text at a row; throws StepError for a row that is not in the list (an entry that
    // has been removed meanwhile, say).
    QString textAt(int row) const;
    // The number of entries, and the text of the entry at a position counted from 1, as the
    // run reads them.
    int count() const { return int(m_texts.size()); }
    QString itemText(int position) const { return textAt(position - 1); }
    void setTextAt(int row, const QString &text);
    const QStringList &texts() const { return m_texts; }

private:
    QStringList m_texts;
    QString m_header;
};
