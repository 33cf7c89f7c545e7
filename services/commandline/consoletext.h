#pragma once

#include <QString>

// Texts as the command line prints them. File names may hold any byte but the slash and NUL,
// a line feed or an escape sequence among them; printed raw, such a name could move the cursor
// or start a line that looks like one of the summary's. And a name is bytes, which need not be
// UTF-8 text (see ByteNames): printed as the terminal can, bad\xff.png and bad\xfe.png would
// look alike. Names that hold control characters or such bytes are quoted as a shell (and ls)
// quotes them, $'a\nb.png' and $'bad\xff.png', which a shell turns back into the name.
namespace ConsoleText {

// The name as it is when it holds neither a control character nor a byte that is not UTF-8
// text, else quoted as a whole.
QString quotedName(const QString &name);
// A text of one line that may hold names (a reason, the progress): every run of control
// characters and bytes that are not UTF-8 text in it is quoted on its own, a$'\n'b.png, and
// the rest left as it is.
QString oneLine(const QString &text);
// A message of several lines (a box's text): each of its lines is prefixed, so that no part
// of it can pass for a line of the summary; within a line, as oneLine().
QString message(const QString &prefix, const QString &text);

} // namespace ConsoleText
