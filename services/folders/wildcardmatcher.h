#pragma once

#include <QRegularExpression>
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

private:
    QRegularExpression m_expression;
};
