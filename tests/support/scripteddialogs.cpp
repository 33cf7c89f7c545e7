/*
 * Every override appends a Call describing its arguments, then takes its answer from the front of
 * the matching queue, so answers come in the order a test queued them. An empty queue yields
 * false, an empty string or an empty list. Both kinds of message box are recorded with kind
 * "message" and call onMessage only after recording, so the hook sees its own call as
 * calls.last().
 */
#include "support/scripteddialogs.h"

void ScriptedDialogs::showMessage(const QString &title, const QString &text, Icon icon)
{
    calls.append({QStringLiteral("message"), title, text, icon, QString()});
    if (onMessage)
        onMessage(calls.last());
}

bool ScriptedDialogs::showDetailedMessage(const QString &title, const QString &text, const QString &details,
                                          const QString &actionText)
{
    calls.append({QStringLiteral("message"), title, text, Icon::None, QString(), details, actionText});
    if (onMessage)
        onMessage(calls.last());
    // One action answer is used per detailed message; a plain showMessage takes none.
    return actionAnswers.isEmpty() ? false : actionAnswers.takeFirst();
}

bool ScriptedDialogs::askYesNo(const QString &title, const QString &text)
{
    calls.append({QStringLiteral("question"), title, text, Icon::None, QString()});
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
}

QString ScriptedDialogs::getText(const QString &title, const QString &prompt, const QString &initialText)
{
    calls.append({QStringLiteral("text"), title, prompt, Icon::None, initialText});
    return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
}

QStringList ScriptedDialogs::getOpenFileNames(const QString &title, const QString &filter)
{
    calls.append({QStringLiteral("files"), title, filter, Icon::None, QString()});
    return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::getExistingDirectory(const QString &title, const QString &initialFolder)
{
    calls.append({QStringLiteral("folder"), title, QString(), Icon::None, initialFolder});
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

QString ScriptedDialogs::chooseColour(const QString &title, const QString &initialHex)
{
    calls.append({QStringLiteral("colour"), title, QString(), Icon::None, initialHex});
    return colourAnswers.isEmpty() ? QString() : colourAnswers.takeFirst();
}

bool ScriptedDialogs::openUrl(const QUrl &url)
{
    // The URL is recorded both as the call's text and in openedUrls, and opening always reports
    // success.
    calls.append({QStringLiteral("url"), QString(), url.toString(), Icon::None, QString()});
    openedUrls.append(url);
    return true;
}

// Keeps the calls in the order they were made.
QList<ScriptedDialogs::Call> ScriptedDialogs::callsOf(const QString &kind) const
{
    QList<Call> result;
    for (const Call &call : calls)
        if (call.kind == kind)
            result.append(call);
    return result;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList result;
    // Includes both plain and detailed messages, since both are recorded as "message".
    for (const Call &call : callsOf(QStringLiteral("message")))
        result.append(call.text);
    return result;
}
