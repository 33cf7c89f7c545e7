#pragma once

#include <QString>

// The folder a conversion writes in, held open for as long as the conversion lasts, with the
// conversion's temporary output in it. Holding the folder itself, not its path, means the
// output is found again, and cleaned up, even when the user moves the folder away (into the
// trash, say) while the converter works.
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

    // Opens the folder; isOpen() tells whether that worked, error() why not.
    explicit JobFolder(const QString &path);
    // Closes the temporary output; one that was not put in place goes.
    ~JobFolder();
    JobFolder(const JobFolder &) = delete;
    JobFolder &operator=(const JobFolder &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    QString error() const { return m_error; }

    // Removes the hidden files of ours that runs which were killed left behind: regular files
    // of our pattern that no running conversion holds. Links are never followed.
    void removeLeftovers() const;

    // Creates the temporary output, empty, open for reading and writing, with the permissions
    // any new file of the user gets; suffix ends a hidden name when one is needed. False with
    // the reason in error() when it cannot.
    bool createOutput(const QString &suffix);
    int output() const { return m_output; }
    // Where the temporary output can be reached now: its hidden name, or for an unnamed one
    // the place the system shows this program's open file at.
    QString outputPath() const;
    // The size of the temporary output; -1 when there is none.
    qint64 outputSize() const;
    // Puts the temporary output in place at path, replacing a file there in one step; false
    // with the reason in error() on failure, the output then staying temporary.
    bool putInPlace(const QString &path);

private:
    int createNamed(const QString &suffix, QString &name);
    bool nameUnnamed(QString &name);

    int m_handle = -1;
    QString m_path;
    int m_output = -1;
    QString m_outputName; // empty while the output has no name
    QString m_error;
};
