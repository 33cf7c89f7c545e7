#pragma once

#include <QString>

#include <memory>
#include <sys/types.h>

struct stat;

// A folder that results go into, held open as the folder itself rather than by its path. What
// is written through it lands in this folder whatever later happens to the names that led to
// it: someone who may write in a shared folder on the way cannot send a result elsewhere by
// planting a link there, or by moving a folder away and putting a link in its place. It is only
// a place (the system's O_PATH): nothing is read through it.
class HeldFolder
{
public:
    // The folder at path as the user gave it, links in the path followed; null with errno set
    // when no folder can be opened there.
    static std::shared_ptr<const HeldFolder> open(const QString &path);
    // The folder name in parent, made when it is missing, opened through parent and never
    // through a link; null with errno set when it cannot be made or opened, ELOOP when a
    // symbolic link stands at name.
    static std::shared_ptr<const HeldFolder> below(const HeldFolder &parent, const QString &name);

    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // For the system's "at" calls: openat(descriptor(), name, ...) and the like.
    int descriptor() const { return m_descriptor; }
    // Whether a status (as stat() gives it) is that of this folder.
    bool is(const struct stat &info) const;

private:
    explicit HeldFolder(int descriptor);
    static std::shared_ptr<const HeldFolder> held(int descriptor);

    int m_descriptor = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
