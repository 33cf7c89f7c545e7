/*
 * Answers each dialog without a user: showMessage passes the text to onMessage when one is set,
 * then records it; text and folder prompts return the preset answers, and the other dialogs
 * decline.
 */
#include "benchdialogs.h"

#include <QUrl>

void BenchDialogs::showMessage(const QString &, const QString &text, Icon)
{
    if (onMessage)
        onMessage(text);
    messages.append(text);
}

bool BenchDialogs::askYesNo(const QString &, const QString &)
{
    return false;
}

QString BenchDialogs::getText(const QString &, const QString &, const QString &)
{
    return textAnswer;
}

QStringList BenchDialogs::getOpenFileNames(const QString &, const QString &)
{
    return {};
}

QString BenchDialogs::getExistingDirectory(const QString &, const QString &)
{
    return folderAnswer;
}

bool BenchDialogs::openUrl(const QUrl &)
{
    return true;
}
