#pragma once

#include "core/dialogs.h"

// The real boxes and dialogs of Qt.
class QtDialogs : public Dialogs
{
public:
    void showMessage(QWidget *parent, const QString &title, const QString &text, Icon icon) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    QString getText(QWidget *parent, const QString &title, const QString &prompt,
                    const QString &initialText) override;
    QStringList getOpenFileNames(QWidget *parent, const QString &title, const QString &filter) override;
    QString getExistingDirectory(QWidget *parent, const QString &title, const QString &initialFolder) override;
    bool openUrl(const QUrl &url) override;

    // Message texts may hold lone carriage returns as line breaks; Qt's labels only break at
    // line feeds, so the shown text turns every CR LF and every lone CR into a line feed.
    static QString displayText(const QString &text);
};
