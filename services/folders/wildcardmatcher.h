#pragma once

#include <QString>
#include <QStringView>

// Matches file names against a wildcard pattern the way the desktop's file search does:
// letter case is ignored, "*" stands for any run of characters and "?" for any one
// character. A pattern that ends in ".*" also matches a name without that dot, so "*.*"
// matches every name, also one without any dot. Everything else in the pattern is taken
// literally; since no file name holds a "/", a pattern with one matches nothing.
class WildcardMatcher
{
public:
    explicit WildcardMatcher(const QString &pattern);

    bool matches(QStringView name) const;
    // True when every name matches (the pattern is "*" or "*.*", or a run of them).
    bool matchesEverything() const { return m_everything; }

private:
    enum class Kind { Everything, Suffix, General };

    static bool matchGeneral(QStringView pattern, QStringView name);

    QString m_pattern;     // case-folded
    QString m_withoutDot;  // case-folded, the pattern less a trailing ".*"; empty when it has none
    QString m_suffix;      // for a pattern of the form "*" + literal text: that text
    Kind m_kind = Kind::General;
    bool m_everything = false;
};
