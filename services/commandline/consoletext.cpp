#include "services/commandline/consoletext.h"

#include "services/conversion/bytenames.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// Whether the character at index must be quoted: a control, or a byte of a name that is not
// UTF-8 text (see ByteNames), which no terminal can show as it is.
bool mustQuote(const QString &text, qsizetype index)
{
    return isControl(text.at(index)) || ByteNames::rawByteAt(text, index) >= 0;
}

// The characters as they stand between $' and ': C escapes for the usual controls, the
// quote and the backslash escaped, a byte that is not UTF-8 text as its hexadecimal code
// (\xff), any other control as the octal codes of its bytes.
QString escaped(const QString &text)
{
    QString result;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        const int raw = ByteNames::rawByteAt(text, index);
        if (raw >= 0) {
            result += QStringLiteral("\\x%1").arg(raw, 2, 16, QLatin1Char('0'));
            continue;
        }
        switch (c.unicode()) {
        case '\a': result += QLatin1String("\\a"); break;
        case '\b': result += QLatin1String("\\b"); break;
        case '\t': result += QLatin1String("\\t"); break;
        case '\n': result += QLatin1String("\\n"); break;
        case '\v': result += QLatin1String("\\v"); break;
        case '\f': result += QLatin1String("\\f"); break;
        case '\r': result += QLatin1String("\\r"); break;
        case '\'': result += QLatin1String("\\'"); break;
        case '\\': result += QLatin1String("\\\\"); break;
        default:
            if (!isControl(c)) {
                result += c;
                break;
            }
            for (const char byte : QString(c).toUtf8())
                result += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        }
    }
    return result;
}

bool holdsCharsToQuote(const QString &text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (mustQuote(text, index))
            return true;
    }
    return false;
}

} // namespace

namespace ConsoleText {

QString quotedName(const QString &name)
{
    if (!holdsCharsToQuote(name))
        return name;
    return QLatin1String("$'") + escaped(name) + QLatin1Char('\'');
}

QString oneLine(const QString &text)
{
    QString result;
    QString run;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (mustQuote(text, index)) {
            run += c;
            continue;
        }
        if (!run.isEmpty()) {
            result += quotedName(run);
            run.clear();
        }
        result += c;
    }
    if (!run.isEmpty())
        result += quotedName(run);
    return result;
}

QString message(const QString &prefix, const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QString result;
    for (const QString &line : text.split(lineBreak, Qt::SkipEmptyParts))
        result += prefix + oneLine(line) + QLatin1Char('\n');
    return result;
}

} // namespace ConsoleText
