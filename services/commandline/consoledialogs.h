#pragma once

#include "core/dialogs.h"

#include <functional>

// The boxes of a conversion without a window. There is nobody to answer a question or pick a
// file: every question is answered No and every dialog is cancelled. A message box goes to the
// handler, which decides what the console shows of it.
class ConsoleDialogs : public Dialogs
{
public:
    using MessageHandler = std::function<void(const QString &title, const QString &text, Icon icon)>;

    explicit ConsoleDialogs(MessageHandler onMessage);

    void showMessage(const QString &title, const QString &text, Icon icon) override;
    bool showDetailedMessage(const QString &title, const QString &text, const QString &details,
                             const QString &actionText) override;
    bool askYesNo(const QString &title, const QString &text) override;
    QString getText(const QString &title, const QString &prompt, const QString &initialText) override;
    QStringList getOpenFileNames(const QString &title, const QString &filter) override;
    QString getExistingDirectory(const QString &title, const QString &initialFolder) override;
    QString chooseColour(const QString &title, const QString &initialHex) override;
    bool openUrl(const QUrl &url) override;

private:
    MessageHandler m_onMessage;
};
