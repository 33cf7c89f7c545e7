#include "services/commandline/consoletext.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// The characters as they stand between $' and ': C escapes for the usual controls, the
// quote and the backslash escaped, any other control as the octal codes of its bytes.
QString escaped(const QString &text)
{
    QString result;
    for (const QChar c : text) {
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

bool holdsControl(const QString &text)
{
    for (const QChar c : text) {
        if (isControl(c))
            return true;
    }
    return false;
}

} // namespace

namespace ConsoleText {

QString quotedName(const QString &name)
{
    if (!holdsControl(name))
        return name;
    return QLatin1String("$'") + escaped(name) + QLatin1Char('\'');
}

QString oneLine(const QString &text)
{
    QString result;
    QString run;
    for (const QChar c : text) {
        if (isControl(c)) {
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
