/*
 * Turns a wildcard pattern into one anchored, case-insensitive regular expression and matches
 * whole names against it. Brackets are escaped one by one, and the text between them goes through
 * Qt's wildcard conversion.
 */
#include "services/folders/wildcardmatcher.h"

namespace {

// The expression for a run of the pattern. Qt's conversion reads "[...]" as a set of
// characters; here brackets are plain characters like any other but "*" and "?".
QString expressionFor(QStringView wildcard)
{
    QString expression;
    qsizetype start = 0;
    // The loop runs one past the end so that the last run is converted too. For example, "a[b"
    // gives "a", then an escaped "[", then "b".
    for (qsizetype i = 0; i <= wildcard.size(); ++i) {
        if (i < wildcard.size() && wildcard.at(i) != QLatin1Char('[') && wildcard.at(i) != QLatin1Char(']'))
            continue;
        expression += QRegularExpression::wildcardToRegularExpression(
            wildcard.mid(start, i - start), QRegularExpression::UnanchoredWildcardConversion);
        if (i < wildcard.size())
            expression += QRegularExpression::escape(wildcard.mid(i, 1));
        start = i + 1;
    }
    return expression;
}

} // namespace

WildcardMatcher::WildcardMatcher(const QString &pattern)
{
    const QString anyExtension = QStringLiteral(".*");
    QString expression;
    if (pattern.endsWith(anyExtension)) {
        const QStringView stem = QStringView(pattern).chopped(anyExtension.size());
        // For "*.png.*" the stem "*.png" must match and the ".*" part is optional, so both "a.png"
        // and "a.png.bak" match.
        expression = expressionFor(stem) + QLatin1String("(?:") + expressionFor(anyExtension) + QLatin1String(")?");
    } else {
        expression = expressionFor(pattern);
    }
    // Anchoring makes the whole name match, so "*.png" does not match "a.png.bak".
    m_expression.setPattern(QRegularExpression::anchoredPattern(expression));
    m_expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    m_expression.optimize();
}

bool WildcardMatcher::matches(QStringView name) const
{
    return m_expression.match(name).hasMatch();
}
