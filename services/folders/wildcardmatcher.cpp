#include "services/folders/wildcardmatcher.h"

namespace {

bool hasWildcard(QStringView text)
{
    for (QChar c : text)
        if (c == QLatin1Char('*') || c == QLatin1Char('?'))
            return true;
    return false;
}

// Length in UTF-16 units of the character that starts at position i (a surrogate pair is one
// character).
qsizetype charLength(QStringView text, qsizetype i)
{
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

bool onlyStarsAndDotStars(QStringView pattern)
{
    // "*", "*.*", "**", "*.*.*" ...: each ".*" may match nothing, so they all match every name.
    if (pattern.isEmpty() || pattern.front() != QLatin1Char('*'))
        return false;
    for (qsizetype i = 1; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('*'))
            continue;
        if (pattern.at(i) == QLatin1Char('.') && i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('*')
            && i + 2 == pattern.size())
            return true;
        return false;
    }
    return true;
}

} // namespace

WildcardMatcher::WildcardMatcher(const QString &pattern)
    : m_pattern(pattern.toCaseFolded())
{
    if (onlyStarsAndDotStars(m_pattern)) {
        m_kind = Kind::Everything;
        m_everything = true;
        return;
    }
    if (m_pattern.endsWith(QLatin1String(".*")))
        m_withoutDot = m_pattern.left(m_pattern.size() - 2);
    const QStringView rest = QStringView(m_pattern).mid(1);
    if (m_pattern.startsWith(QLatin1Char('*')) && !hasWildcard(rest)) {
        m_kind = Kind::Suffix;
        m_suffix = rest.toString();
    }
}

bool WildcardMatcher::matches(QStringView name) const
{
    switch (m_kind) {
    case Kind::Everything:
        return true;
    case Kind::Suffix:
        return name.endsWith(m_suffix, Qt::CaseInsensitive);
    case Kind::General:
        break;
    }
    const QString folded = name.toString().toCaseFolded();
    if (matchGeneral(m_pattern, folded))
        return true;
    return !m_withoutDot.isEmpty() && matchGeneral(m_withoutDot, folded);
}

bool WildcardMatcher::matchGeneral(QStringView pattern, QStringView name)
{
    // Greedy scan that goes back to the last "*" on a mismatch; both texts are case-folded.
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('?')) {
            ++p;
            n += charLength(name, n);
        } else if (p < pattern.size() && pattern.at(p) == name.at(n)) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            starN += charLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}
