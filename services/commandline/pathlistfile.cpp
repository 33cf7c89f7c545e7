/*
 * Reads a list of paths one entry at a time. open() takes standard input for "-" or opens the
 * named file. Each next() reads up to the separator with getdelim into one buffer that is reused
 * and grown across calls, then decodes the bytes with ByteNames.
 */
#include "services/commandline/pathlistfile.h"

#include "services/conversion/bytenames.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const QString kStandardInput = QStringLiteral("-");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PathListFile::PathListFile(QString name, bool nulSeparated)
    : m_name(std::move(name))
    , m_separator(nulSeparated ? '\0' : '\n')
{
}

PathListFile::~PathListFile()
{
    if (m_file && m_file != stdin)
        std::fclose(m_file);
    std::free(m_buffer);
}

bool PathListFile::open()
{
    if (m_name == kStandardInput) {
        m_file = stdin;
        return true;
    }
    m_file = std::fopen(QFile::encodeName(m_name).constData(), "rbe");
    if (!m_file) {
        m_error = tr("cannot read the list %1: %2").arg(m_name, systemError());
        return false;
    }
    return true;
}

bool PathListFile::next(QString &path)
{
    if (!m_file)
        return false;
    for (;;) {
        errno = 0;
        ssize_t length = ::getdelim(&m_buffer, &m_capacity, m_separator, m_file);
        if (length < 0) {
            if (std::ferror(m_file))
                m_error = tr("cannot read the list %1: %2").arg(m_name, systemError());
            return false;
        }
        // A last path with no closing separator keeps all its bytes. "a\n" reads as length 2 and
        // is cut to 1, while a final "a" stays length 1.
        if (length > 0 && m_buffer[length - 1] == m_separator)
            --length;
        // An empty entry, such as two separators in a row, is passed over by reading on, so an
        // empty path is never handed back.
        if (length == 0)
            continue;
        path = ByteNames::decode(QByteArray(m_buffer, length));
        return true;
    }
}
