#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <sys/types.h>

class HeldFolder;

// The folder a conversion writes in, held open for as long as the conversion lasts, with the
// conversion's temporary output in it. Holding the folder itself, not its path, means the
// output is found again, and cleaned up, even when the user moves the folder away (into the
// trash, say) while the converter works, and that the result goes into this folder and nowhere
// else: every file of it is made, named and replaced through the held folder alone.
//
// The temporary output has no name while the converter writes it, where the file system
// allows that: whatever ends the program, a half written result never shows in the user's
// folder. Only a finished one gets a name, and takes the result's place in one step. Where
// files cannot be made without a name, it is a hidden file of our own (".vitrello-" and six
// random characters, then the result's extension), locked while it is in use; a later run
// removes such files that nobody holds any more.
class JobFolder
{
public:
    // Set to 1, temporary outputs are always named, as on file systems that cannot make files
    // without a name.
    static constexpr char NamedOutputVariable[] = "VITRELLO_NAMED_TEMPORARY";

    // The conversion whose result is the file result (a path whose folder part names folder).
    JobFolder(std::shared_ptr<const HeldFolder> folder, const QString &result);
    // Closes the temporary output; one that was not put in place goes.
    ~JobFolder();
    JobFolder(const JobFolder &) = delete;
    JobFolder &operator=(const JobFolder &) = delete;

    QString error() const { return m_error; }
    // The held folder, for the system's "at" calls, and the result's name in it: a look at the
    // result that is there goes through them (openat(folder(), name, O_NOFOLLOW ...)).
    int folder() const { return m_handle; }
    QByteArray name() const { return m_name; }

    // Removes the hidden files of ours that runs which were killed left behind: regular files
    // of our pattern that no running conversion holds. Links are never followed.
    void removeLeftovers() const;

    // Creates the temporary output, empty, open for reading and writing, with the permissions
    // any new file of the user gets less those that original (st_mode bits) lacks: a result is
    // never more readable than its original. suffix ends a hidden name when one is needed.
    // False with the reason in error() when it cannot.
    bool createOutput(const QString &suffix, mode_t original);
    int output() const { return m_output; }
    // Where the temporary output can be reached now: its hidden name, or for an unnamed one
    // the place the system shows this program's open file at.
    QString outputPath() const;
    // The size of the temporary output; -1 when there is none.
    qint64 outputSize() const;
    // Puts the temporary output in place under the result's name, replacing a file there in
    // one step; false with the reason in error() on failure, the output then staying temporary.
    // The output first loses any permission that a file it replaces lacks, so a result the
    // user narrowed stays narrowed. A link at the name is replaced as a name; what it leads to
    // is never touched.
    bool putInPlace();

private:
    int createNamed(const QString &suffix, mode_t mode, QString &name);
    bool keepNarrowedPermissions();
    bool nameUnnamed(QString &name);

    std::shared_ptr<const HeldFolder> m_folder;
    int m_handle = -1;
    QString m_path; // the result's path up to its name, for outputPath()
    QByteArray m_name;
    int m_output = -1;
    QString m_outputName; // empty while the output has no name
    QString m_error;
};
