#include "services/samples/textscrambler.h"

// The lists are a handful of paths long, so both directions run straight through without
// handing control back to the window in between.

QByteArray TextScrambler::scrambleCodes(const QByteArray &plain, const QByteArray &key)
{
    QByteArray result(plain.size(), Qt::Uninitialized);
    for (int i = 0; i < plain.size(); ++i) {
        const int a = static_cast<uchar>(plain.at(i));
        const int e = key.isEmpty() ? 0 : static_cast<uchar>(key.at(i % key.size()));
        int v = a + e;
        if (v >= 256)
            v -= 255;
        result[i] = static_cast<char>(v);
    }
    return result;
}

QByteArray TextScrambler::unscrambleCodes(const QByteArray &scrambled, const QByteArray &key)
{
    QByteArray result(scrambled.size(), Qt::Uninitialized);
    for (int i = 0; i < scrambled.size(); ++i) {
        const int b = static_cast<uchar>(scrambled.at(i));
        const int c = key.isEmpty() ? 0 : static_cast<uchar>(key.at(i % key.size()));
        int v = b - c;
        if (v <= 0)
            v += 255;
        result[i] = static_cast<char>(v);
    }
    return result;
}

QString TextScrambler::ScrambleText(const QString &text, const QString &key)
{
    return QString::fromLatin1(scrambleCodes(text.toUtf8(), key.toUtf8()));
}

QString TextScrambler::UnscrambleText(const QString &text, const QString &key)
{
    // Only codes up to 255 come out of ScrambleText; anything else in an edited settings file
    // becomes "?", as a single-byte conversion would make it, and yields a path that does not
    // exist.
    return QString::fromUtf8(unscrambleCodes(text.toLatin1(), key.toUtf8()));
}
