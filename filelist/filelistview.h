#pragma once

#include <QString>
#include <QTreeView>
#include <functional>

class FileListModel;

// ListView1: the list of image files, one column, items that hold only the path text.
class FileListView : public QTreeView
{
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);

    FileListModel *fileModel() const { return m_model; }

    // Appends an item with exactly this text; checks nothing.
    void AddFileToList(const QString &path);
    // True when an item's text equals the given text exactly (case-sensitive).
    bool FileListContains(const QString &text) const;
    // Removes the selected item unless the window is busy.
    void RemoveSelectedFile();
    // Removes every item unless the window is busy.
    void ClearFileList();

    // The number of items and the text of the item at a 1-based position.
    int count() const;
    QString itemText(int position) const;

    // Tells the list whether the window shows the busy pointer.
    void setBusyTest(std::function<bool()> isBusy) { m_isBusy = std::move(isBusy); }
    bool isBusy() const { return m_isBusy && m_isBusy(); }

signals:
    // Local paths dropped on the list from another program, in the dropped order.
    void pathsDropped(const QStringList &paths);
    // The mouse moved over the list (for the window's pointer feedback).
    void mouseMovedOver();

private:
    FileListModel *m_model;
    std::function<bool()> m_isBusy;
};
