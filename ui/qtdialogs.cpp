#include "ui/qtdialogs.h"

#include <QColorDialog>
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

void QtDialogs::showMessage(const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    displayText(text), QMessageBox::Ok, m_window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::askYesNo(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, displayText(text), QMessageBox::Yes | QMessageBox::No, m_window);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::getText(const QString &title, const QString &prompt, const QString &initialText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_window, title, displayText(prompt), QLineEdit::Normal,
                                                 initialText, &ok);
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
    const QColor initial = initialHex.isEmpty() ? QColor(Qt::white) : QColor::fromString(initialHex);
    const QColor chosen = QColorDialog::getColor(initial, m_window, title);
    // The chooser's colour name is "#rrggbb", lower case, the form the settings keep.
    return chosen.isValid() ? chosen.name(QColor::HexRgb) : QString();
}

bool QtDialogs::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
