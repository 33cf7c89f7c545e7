#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

// Answers the program's boxes and dialogs from queues and records every call.
// An empty queue answers No, Cancel or an empty choice.
class ScriptedDialogs : public Dialogs
{
public:
    struct Call
    {
        QString kind; // "message", "question", "text", "files", "folder", "colour", "url"
        QString title;
        QString text;
        Icon icon = Icon::None;
        QString initial; // pre-filled text, initial folder or initial colour
        QString details; // a message's details
        QString action;  // the caption of a message's second button
    };

    void showMessage(const QString &title, const QString &text, Icon icon) override;
    // Recorded as a "message"; answered from actionAnswers (none: OK).
    bool showDetailedMessage(const QString &title, const QString &text, const QString &details,
                             const QString &actionText) override;
    bool askYesNo(const QString &title, const QString &text) override;
    QString getText(const QString &title, const QString &prompt, const QString &initialText) override;
    QStringList getOpenFileNames(const QString &title, const QString &filter) override;
    QString getExistingDirectory(const QString &title, const QString &initialFolder) override;
    QString chooseColour(const QString &title, const QString &initialHex) override;
    bool openUrl(const QUrl &url) override;

    // The calls of one kind.
    QList<Call> callsOf(const QString &kind) const;
    // The texts of the message boxes shown, in order.
    QStringList messages() const;

    QList<Call> calls;
    QList<bool> yesNoAnswers;
    QList<bool> actionAnswers;
    QStringList textAnswers;
    QList<QStringList> fileAnswers;
    QStringList folderAnswers;
    QStringList colourAnswers;
    QList<QUrl> openedUrls;
    // Runs while a message box is "open", before it returns (to look at the window meanwhile).
    std::function<void(const Call &)> onMessage;
};
