#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// Every modal box, dialog and desktop hand-off of the program goes through this interface,
// so tests can answer them. The boxes belong to the main window; QtDialogs is the real
// implementation and knows that window.
class Dialogs
{
public:
    enum class Icon { None, Warning };

    virtual ~Dialogs() = default;

    // A box with a single OK button; returns when it is closed.
    virtual void showMessage(const QString &title, const QString &text, Icon icon) = 0;
    // A box without an icon with an OK button and, when actionText is not empty, a second
    // button of that caption. The details (shown on request) hold what the text only begins;
    // copying the box (Ctrl+C) takes them along. True when the second button closed it.
    virtual bool showDetailedMessage(const QString &title, const QString &text, const QString &details,
                                     const QString &actionText) = 0;
    // A Yes/No question without an icon; true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
    // A one-line text prompt with OK and Cancel; returns the text as typed, empty on Cancel.
    virtual QString getText(const QString &title, const QString &prompt, const QString &initialText) = 0;
    // A multi-select open dialog with filters such as "Pictures (*.png *.gif)", several of them
    // separated by ";;", the first in force at the start; the chosen paths in the dialog's
    // order, empty on Cancel.
    virtual QStringList getOpenFileNames(const QString &title, const QString &filter) = 0;
    // A folder chooser that offers folders only; the chosen path, empty on Cancel.
    virtual QString getExistingDirectory(const QString &title, const QString &initialFolder) = 0;
    // A colour chooser opened at initialHex ("#rrggbb", or empty for the chooser's own
    // start); the chosen colour as "#rrggbb", empty on Cancel.
    virtual QString chooseColour(const QString &title, const QString &initialHex) = 0;
    // Hands an address (web page or folder) to the desktop's usual handler.
    virtual bool openUrl(const QUrl &url) = 0;
};
