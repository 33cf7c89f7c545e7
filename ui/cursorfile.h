#pragma once

class QCursor;
class QString;

// Loads a mouse pointer from a Windows .cur or .ico file, taking the hot spot from a
// cursor file's header (an icon's hot spot is its centre).
class CursorFile
{
public:
    // False when the file cannot be read or holds no picture; then error (if given) says why.
    static bool load(const QString &path, QCursor *cursor, QString *error = nullptr);
};
