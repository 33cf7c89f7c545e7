/*
 * Builds the chain one level at a time through descriptors. Each folder is created and opened
 * relative to the descriptor of the folder above it, and its file is created through the new
 * descriptor, so no call needs the full path. The descriptors stay open until the destructor,
 * which uses them to remove files and folders deepest first and then closes them all.
 */
#include "support/deepchain.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kFolderName(200, 'd');

} // namespace

DeepChain::DeepChain(const QString &base, int levels, const QByteArray &content)
{
    int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY);
    // m_fds[0] is base and m_fds[k] is level k, so it holds one more entry than m_fileNames, whose
    // entry k-1 lies in m_fds[k].
    m_fds.append(fd);
    QString path = base;
    for (int level = 1; level <= levels; ++level) {
        ::mkdirat(fd, kFolderName.constData(), 0755);
        fd = ::openat(fd, kFolderName.constData(), O_RDONLY | O_DIRECTORY);
        m_fds.append(fd);
        path += QLatin1Char('/') + QString::fromLatin1(kFolderName);
        m_paths.append(path);
        const QByteArray name = "f" + QByteArray::number(level) + ".png";
        m_fileNames.append(name);
        m_files.append(path + QLatin1Char('/') + QString::fromLatin1(name));
        const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0 && !content.isEmpty() && ::write(file, content.constData(), size_t(content.size())) < 0)
            qWarning("cannot write %s", name.constData());
        ::close(file);
    }
}

DeepChain::~DeepChain()
{
    // A folder can be removed only once its file and the folder below it are gone, so each pass
    // removes a file and then the folder holding it.
    for (qsizetype i = m_fds.size() - 1; i >= 0; --i) {
        if (i < m_fileNames.size())
            ::unlinkat(m_fds.at(i + 1), m_fileNames.at(i).constData(), 0);
        if (i + 1 < m_fds.size())
            ::unlinkat(m_fds.at(i), kFolderName.constData(), AT_REMOVEDIR);
    }
    for (const int fd : std::as_const(m_fds))
        ::close(fd);
}
