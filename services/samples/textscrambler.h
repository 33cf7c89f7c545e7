#pragma once

#include <QByteArray>
#include <QString>

// The reversible scrambling of the stored sample list. Each code (1 to 255) is shifted up by
// the code of the key character at the same position, the key being used from its first
// character to its last and then again from its first; sums of 256 and more wrap round to
// 1..255, so no scrambled code is 0.
//
// A text is scrambled as the bytes of its UTF-8 form, so any path, in any script, comes back
// whole. The scrambled bytes are carried as a text whose characters have those codes
// (Latin-1), which the settings file stores and gives back unchanged.
class TextScrambler
{
public:
    static QString ScrambleText(const QString &text, const QString &key);
    static QString UnscrambleText(const QString &text, const QString &key);

    // The same two directions on the codes themselves.
    static QByteArray scrambleCodes(const QByteArray &plain, const QByteArray &key);
    static QByteArray unscrambleCodes(const QByteArray &scrambled, const QByteArray &key);
};
