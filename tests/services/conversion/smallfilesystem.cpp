/*
 * Puts a small file system on a folder: a tmpfs limited to Kilobytes and Inodes, or, when the
 * kernel refuses that mount, an ext2 image of the same size and inode count, made by mkfs.ext2 and
 * loop-mounted with the mount program. When both fail, m_refusal keeps both reasons. Only a
 * successful mount sets m_mounted, which the destructor checks before unmounting.
 */
#include "smallfilesystem.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

SmallFileSystem::SmallFileSystem(const QString &folder, const QString &image)
    : m_folder(QFile::encodeName(folder))
{
    const QByteArray options = "size=" + QByteArray::number(Kilobytes) + "k,nr_inodes=" + QByteArray::number(Inodes);
    if (::mount("vitrello-test", m_folder.constData(), "tmpfs", 0, options.constData()) == 0) {
        m_mounted = true;
        return;
    }
    // errno is read here, before QProcess calls can overwrite it.
    const QString tmpfsRefused = QString::fromLocal8Bit(std::strerror(errno));
    QProcess mkfs;
    mkfs.start(QStringLiteral("mkfs.ext2"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-m"),
                                             QStringLiteral("0"), QStringLiteral("-N"), QString::number(Inodes),
                                             image, QString::number(Kilobytes)});
    QProcess mount;
    if (mkfs.waitForFinished(30000) && mkfs.exitCode() == 0) {
        mount.start(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, folder});
        m_mounted = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit
            && mount.exitCode() == 0;
    }
    if (m_mounted)
        return;
    // mount's program stays empty when mkfs failed, so the failure to report is mkfs's.
    QProcess &failed = mount.program().isEmpty() ? mkfs : mount;
    QString loopRefused = QString::fromLocal8Bit(failed.readAllStandardError()).trimmed();
    if (loopRefused.isEmpty())
        loopRefused = failed.errorString();
    m_refusal = QStringLiteral("no small file system can be mounted (tmpfs: %1; loop image: %2)")
                    .arg(tmpfsRefused, loopRefused);
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH unmounts even while files in it are still open.
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

bool SmallFileSystem::makeReadOnly() const
{
    return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool SmallFileSystem::fillData(const QString &path, qint64 keepFree)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(1024, 'x');
    // Each unbuffered write reaches the file system; the first short write means no space is left.
    while (file.write(block) == block.size()) {
    }
    // Full at 524288 bytes with keepFree 2048, the file shrinks to 522240 and frees 2048 bytes;
    // false when the file is no bigger than keepFree.
    return file.size() > keepFree && file.resize(file.size() - keepFree);
}

void SmallFileSystem::fillNames(const QString &folder, int keepFree)
{
    QStringList made;
    for (;;) {
        QFile file(folder + QStringLiteral("/filler-%1").arg(made.size()));
        if (!file.open(QIODevice::WriteOnly))
            break;
        made.append(file.fileName());
    }
    // Removing the last keepFree fillers frees that many inodes.
    for (int i = 0; i < keepFree && !made.isEmpty(); ++i)
        QFile::remove(made.takeLast());
}
