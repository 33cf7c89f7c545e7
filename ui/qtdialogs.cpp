#include "ui/qtdialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

QString QtDialogs::displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void QtDialogs::showMessage(QWidget *parent, const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    displayText(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, displayText(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::getText(QWidget *parent, const QString &title, const QString &prompt,
                           const QString &initialText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, displayText(prompt), QLineEdit::Normal,
                                                 initialText, &ok);
    return ok ? answer : QString();
}

QStringList QtDialogs::getOpenFileNames(QWidget *parent, const QString &title, const QString &filter)
{
    // A new dialog every time; the platform chooses the folder it opens in.
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter, nullptr,
                                         QFileDialog::DontResolveSymlinks);
}

QString QtDialogs::getExistingDirectory(QWidget *parent, const QString &title, const QString &initialFolder)
{
    return QFileDialog::getExistingDirectory(parent, title, initialFolder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

bool QtDialogs::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
