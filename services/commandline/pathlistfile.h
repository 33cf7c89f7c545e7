#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdio>

// A list of paths to convert, in a file or on standard input ("-"): one path a line, or each
// ended by a NUL byte, which is the one byte no path can hold (find -print0 writes such lists).
// The list is read one path at a time, so however long it is, no more of it is held than the
// path at hand. A path is taken exactly as it stands, blanks and carriage returns included;
// empty ones are passed over. Bytes that are not UTF-8 text are kept (see ByteNames).
class PathListFile
{
    Q_DECLARE_TR_FUNCTIONS(PathListFile)

public:
    PathListFile(QString name, bool nulSeparated);
    ~PathListFile();
    PathListFile(const PathListFile &) = delete;
    PathListFile &operator=(const PathListFile &) = delete;

    // Opens the list; false with the reason in error() when it cannot be read.
    bool open();
    // The next path of the list; false at its end, or when it cannot be read on (error() then
    // says why).
    bool next(QString &path);
    QString error() const { return m_error; }

private:
    QString m_name;
    char m_separator;
    std::FILE *m_file = nullptr;
    char *m_buffer = nullptr;
    size_t m_capacity = 0;
    QString m_error;
};
