#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A chain of folders with names of 200 bytes, each holding one file (f1.png at the top, f2.png
// below it, and so on), that goes past the longest path the system takes. It is made and
// removed step by step from open folders, since its deep paths cannot be named.
class DeepChain
{
public:
    // levels folders below base; each file holds content.
    DeepChain(const QString &base, int levels, const QByteArray &content = QByteArray());
    ~DeepChain();
    DeepChain(const DeepChain &) = delete;
    DeepChain &operator=(const DeepChain &) = delete;

    // The folders of the chain, from the top down.
    const QStringList &paths() const { return m_paths; }
    // The file in each of them, from the top down.
    const QStringList &files() const { return m_files; }

private:
    QList<int> m_fds;
    QStringList m_paths;
    QStringList m_files;
    QList<QByteArray> m_fileNames;
};
