/*
 * Implements the Dialogs interface with Qt's modal boxes and dialogs, each parented to the window
 * given to setWindow. Every message text passes through displayText and is set as plain text, so
 * its line breaks show and any markup in it shows as typed. A cancelled dialog answers with an
 * empty string or list, or false.
 */
#include "ui/qtdialogs.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

QString QtDialogs::displayText(const QString &text)
{
    QString shown = text;
    // CR LF goes first: "a\r\nb\rc" becomes "a\nb\rc", then "a\nb\nc"; the other order would make
    // each CR LF two line feeds.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void QtDialogs::showMessage(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    displayText(text), QMessageBox::Ok, m_window);
    // Plain text keeps a file name holding "<" or "&" from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::showDetailedMessage(const QString &title, const QString &text, const QString &details,
                                    const QString &actionText)
{
    const QString shown = displayText(text);
    QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Ok, m_window);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(displayText(details));
    // Ctrl+C copies the whole box, details and all, ready to be pasted into a mail or a note.
    auto *copy = new QAction(&box);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works wherever the focus is inside the box, the details text included.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    box.addAction(copy);
    // The lambda captures the locals by reference; it only runs during exec, while they exist.
    QObject::connect(copy, &QAction::triggered, &box, [&] {
        QString all = shown;
        if (!details.isEmpty())
            all += QLatin1String("\n\n") + box.detailedText();
        QGuiApplication::clipboard()->setText(all);
    });
    // With no action text there is no action button, and the function can only answer false.
    QPushButton *action = actionText.isEmpty() ? nullptr : box.addButton(actionText, QMessageBox::ActionRole);
    // Ok stays the default, so Enter never takes the action.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // True only when the action button closed the box; Ok, Escape or closing the window give
    // false.
    return action && box.clickedButton() == action;
}

bool QtDialogs::askYesNo(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, displayText(text), QMessageBox::Yes | QMessageBox::No, m_window);
    box.setTextFormat(Qt::PlainText);
    // Any answer but Yes, closing the box included, counts as no.
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::getText(const QString &title, const QString &prompt, const QString &initialText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_window, title, displayText(prompt), QLineEdit::Normal,
                                                 initialText, &ok);
    // A cancelled dialog gives a null string, whatever was typed.
    return ok ? answer : QString();
}

QStringList QtDialogs::getOpenFileNames(const QString &title, const QString &filter)
{
    // A new dialog every time; the platform chooses the folder it opens in.
    return QFileDialog::getOpenFileNames(m_window, title, QString(), filter, nullptr,
                                         QFileDialog::DontResolveSymlinks);
}

QString QtDialogs::getExistingDirectory(const QString &title, const QString &initialFolder)
{
    return QFileDialog::getExistingDirectory(m_window, title, initialFolder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

QString QtDialogs::chooseColour(const QString &title, const QString &initialHex)
{
    // With no initial colour the chooser starts at white.
    const QColor initial = initialHex.isEmpty() ? QColor(Qt::white) : QColor::fromString(initialHex);
    const QColor chosen = QColorDialog::getColor(initial, m_window, title);
    // The chooser's colour name is "#rrggbb", lower case, the form the settings keep.
    return chosen.isValid() ? chosen.name(QColor::HexRgb) : QString();
}

bool QtDialogs::openUrl(const QUrl &url)
{
    // Answers whether the desktop could open the URL.
    return QDesktopServices::openUrl(url);
}
