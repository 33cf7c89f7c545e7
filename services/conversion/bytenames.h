#pragma once

#include <QByteArray>
#include <QString>

// File names are bytes. Nearly all of them are UTF-8 text, and the program carries them as
// text; a name that is not (an old Latin-1 name, a name cut in the middle of a character)
// would lose the bytes the system cannot decode. Such bytes are carried instead as the lone
// codes U+DC80 to U+DCFF, one for each byte, as Python's "surrogateescape" carries them: the
// name stays one text, distinct from every other, and the bytes can be told again exactly
// (a script gets them back with os.fsencode, say). The system cannot be handed such a name,
// so a file of that name is reported, never opened.
namespace ByteNames {

// The name of these bytes: the text the system gives them when they are UTF-8, else the
// text with each byte outside a valid UTF-8 sequence carried as above.
QString decode(const QByteArray &bytes);
// The bytes of a name: the reverse of decode(), each carried byte put back as it was.
QByteArray encode(const QString &name);
// True when the name holds a byte carried as above.
bool holdsRawBytes(const QString &name);
// The byte a lone code U+DC80 to U+DCFF carries; -1 for any other code at that position (a
// code of a pair, for one).
int rawByteAt(const QString &name, qsizetype index);

} // namespace ByteNames
