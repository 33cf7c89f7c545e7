#pragma once

#include <QByteArray>
#include <QString>

struct Request;
struct stat;

// Where a result came from: the input file it was made from, as that file was when it was
// read, and the request the converter was given (every choice that changes the pixels, and the
// output's format). The record rides on the result itself, as the extended attribute
// "user.vitrello.source", written on the temporary output before it takes the result's place;
// so a result that shows under its name carries its record from the first moment, and a file
// that replaces it (another run's result, a copy made by hand) carries its own or none.
//
// The record is text, readable with "getfattr -n user.vitrello.source RESULT":
//   convert                        the request's own text (see protocol/request.h)
//   colour=...
//   ...
//   extension=png
//   inode=<the input's inode number>
//   size=<its size in bytes>
//   modified=<its modification time: seconds.nanoseconds>
//   changed=<its status change time: seconds.nanoseconds>
//   input=<its absolute path, the bytes as they are, to the end of the record>
// The input's device is left out: machines that see one network share at the same paths each
// number its device their own way, and a result made on one of them is known on all.
class ResultOrigin
{
public:
    static constexpr char AttributeName[] = "user.vitrello.source";
    // Test switch: set to 1, the program behaves as if the file system refused extended
    // attributes (as FAT does): no record is written and none is found.
    static constexpr char NoAttributesVariable[] = "VITRELLO_NO_EXTENDED_ATTRIBUTES";

    // The record of a result made now from the input at the absolute path input, of which info
    // tells the state, with this request.
    ResultOrigin(const QString &input, const struct stat &info, const Request &request);

    const QByteArray &record() const { return m_record; }

    // Writes the record on the open file. False, with errno saying why, when the file system
    // does not take it; the file is as good a result as before, only one that can never be known.
    bool writeOn(int file) const;
    // Whether the entry name in the folder is a regular file, not empty, that carries exactly
    // this record. A link is never followed, and a pipe never waited on.
    bool isCarriedBy(int folder, const QByteArray &name) const;

private:
    QByteArray m_record;
};
