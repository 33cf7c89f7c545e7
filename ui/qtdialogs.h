#pragma once

#include "core/dialogs.h"

class QWidget;

// The real boxes and dialogs of Qt, owned by the program's window.
class QtDialogs : public Dialogs
{
public:
    // The window the boxes belong to (centred on it, modal to it).
    void setWindow(QWidget *window) { m_window = window; }

    void showMessage(const QString &title, const QString &text, Icon icon) override;
    bool showDetailedMessage(const QString &title, const QString &text, const QString &details,
                             const QString &actionText) override;
    bool askYesNo(const QString &title, const QString &text) override;
    QString getText(const QString &title, const QString &prompt, const QString &initialText) override;
    QStringList getOpenFileNames(const QString &title, const QString &filter) override;
    QString getExistingDirectory(const QString &title, const QString &initialFolder) override;
    QString chooseColour(const QString &title, const QString &initialHex) override;
    bool openUrl(const QUrl &url) override;

    // Message texts may hold lone carriage returns as line breaks; Qt's labels only break at
    // line feeds, so the shown text turns every CR LF and every lone CR into a line feed.
    static QString displayText(const QString &text);

private:
    QWidget *m_window = nullptr;
};
