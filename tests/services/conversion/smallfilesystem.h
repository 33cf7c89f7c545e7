#pragma once

#include <QByteArray>
#include <QString>

// A small file system on a folder for one test: tmpfs, or an ext2 image on a loop device
// where tmpfs is refused. It is unmounted when it goes, whatever the test did.
class SmallFileSystem
{
public:
    static constexpr int Kilobytes = 512;
    static constexpr int Inodes = 64;

    SmallFileSystem(const QString &folder, const QString &image);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // Why nothing is mounted; empty when the file system is there.
    QString refusal() const { return m_refusal; }
    bool makeReadOnly() const;

    // Writes into a file until no byte more fits, then gives the given number of bytes back.
    static bool fillData(const QString &path, qint64 keepFree);
    // Takes every free inode with empty files, then gives the given number back.
    static void fillNames(const QString &folder, int keepFree);

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_refusal;
};
