#pragma once

#include <QString>

// The folder a conversion writes in, held open for as long as the conversion lasts. The
// converter works inside it by plain names of our own; holding the folder itself, not its path,
// means those names are found again, and cleaned up, even when the user moves the folder away
// (into the trash, say) while the converter works.
class JobFolder
{
public:
    // Opens the folder; isOpen() tells whether that worked, error() why not.
    explicit JobFolder(const QString &path);
    ~JobFolder();
    JobFolder(const JobFolder &) = delete;
    JobFolder &operator=(const JobFolder &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    QString error() const { return m_error; }

    // Creates a new, empty file of a name of our own: hidden, unique, starting with prefix and
    // ending with suffix, with the permissions any new file of the user gets. Returns the file,
    // open for writing (the caller closes it), with its name in name; -1 with the reason in
    // error() when it cannot.
    int createUnique(const QString &prefix, const QString &suffix, QString &name);
    // Deletes a file of the folder; true when it was there.
    bool remove(const QString &name) const;
    // The size of a file of the folder; -1 when there is none.
    qint64 size(const QString &name) const;
    // Renames a file of the folder to a path; false with the reason in error() on failure.
    bool moveTo(const QString &name, const QString &path);

private:
    int m_handle = -1;
    QString m_error;
};
