#pragma once

#include "core/dialogs.h"

#include <QStringList>
#include <functional>

// Answers every box of a benchmark at once: a text prompt with textAnswer, a folder chooser
// with folderAnswer, everything else declined. Keeps what the message boxes said; onMessage
// runs as a box opens.
class BenchDialogs : public Dialogs
{
public:
    void showMessage(const QString &title, const QString &text, Icon icon) override;
    bool askYesNo(const QString &title, const QString &text) override;
    QString getText(const QString &title, const QString &prompt, const QString &initialText) override;
    QStringList getOpenFileNames(const QString &title, const QString &filter) override;
    QString getExistingDirectory(const QString &title, const QString &initialFolder) override;
    bool openUrl(const QUrl &url) override;

    QString textAnswer;
    QString folderAnswer;
    QStringList messages;
    std::function<void(const QString &text)> onMessage;
};
