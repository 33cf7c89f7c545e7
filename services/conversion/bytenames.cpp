/*
 * Turns file-name bytes into text and back so that bytes outside valid UTF-8 survive the round
 * trip. decode() keeps the system's decoding when encoding it again gives back the same bytes.
 * Otherwise it walks the bytes with sequenceAt(), keeping valid sequences and carrying each other
 * byte as one lone code. encode() splits the text at the codes rawByteAt() finds and puts their
 * bytes back.
 */
#include "services/conversion/bytenames.h"

#include <QFile>

namespace {

constexpr char16_t FirstRawByte = 0xDC80;
constexpr char16_t LastRawByte = 0xDCFF;

// The length of the valid UTF-8 sequence at bytes[at], with its code point; 0 when there is
// none (a stray continuation byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
int sequenceAt(const QByteArray &bytes, qsizetype at, char32_t &code)
{
    const uchar lead = uchar(bytes.at(at));
    int length;
    char32_t least;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        least = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        least = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        least = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end counts as none: a lone 0xC3 at the end gives 0.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const uchar next = uchar(bytes.at(at + i));
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms decode below the least value for their length: C0 80 gives 0, which is under
    // 0x80, so it is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

namespace ByteNames {

QString decode(const QByteArray &bytes)
{
    const QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) == bytes)
        return name;
    QString carried;
    carried.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = sequenceAt(bytes, at, code);
        if (length == 0) {
            // Only bytes 0x80 and up reach here, because ASCII always forms a one-byte sequence.
            // Byte 0xE9 becomes 0xDC80 - 0x80 + 0xE9 = U+DCE9.
            carried += QChar(char16_t(FirstRawByte - 0x80 + uchar(bytes.at(at))));
            ++at;
            continue;
        }
        carried += QString::fromUcs4(&code, 1);
        at += length;
    }
    return carried;
}

QByteArray encode(const QString &name)
{
    if (!holdsRawBytes(name))
        return QFile::encodeName(name);
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype textFrom = 0;
    for (qsizetype index = 0; index < name.size(); ++index) {
        const int raw = rawByteAt(name, index);
        if (raw < 0)
            continue;
        bytes += QStringView(name).sliced(textFrom, index - textFrom).toUtf8();
        bytes += char(raw);
        textFrom = index + 1;
    }
    bytes += QStringView(name).sliced(textFrom).toUtf8();
    return bytes;
}

int rawByteAt(const QString &name, qsizetype index)
{
    const char16_t code = name.at(index).unicode();
    if (code < FirstRawByte || code > LastRawByte)
        return -1;
    // A low surrogate right after a high one is half of a character beyond U+FFFF.
    if (index > 0 && name.at(index - 1).isHighSurrogate())
        return -1;
    // U+DCE9 gives 0xDCE9 - 0xDC80 + 0x80 = 0xE9, the byte decode() carried.
    return code - FirstRawByte + 0x80;
}

bool holdsRawBytes(const QString &name)
{
    for (qsizetype index = 0; index < name.size(); ++index) {
        if (rawByteAt(name, index) >= 0)
            return true;
    }
    return false;
}

} // namespace ByteNames
