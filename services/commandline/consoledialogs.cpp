#include "services/commandline/consoledialogs.h"

#include <QUrl>

ConsoleDialogs::ConsoleDialogs(MessageHandler onMessage)
    : m_onMessage(std::move(onMessage))
{
}

void ConsoleDialogs::showMessage(const QString &title, const QString &text, Icon icon)
{
    m_onMessage(title, text, icon);
}

// Nobody can look into the details or press the second button: the text goes to the handler as
// an information box's does.
bool ConsoleDialogs::showDetailedMessage(const QString &title, const QString &text, const QString &,
                                         const QString &)
{
    m_onMessage(title, text, Icon::None);
    return false;
}

bool ConsoleDialogs::askYesNo(const QString &, const QString &)
{
    return false;
}

QString ConsoleDialogs::getText(const QString &, const QString &, const QString &)
{
    return QString();
}

QStringList ConsoleDialogs::getOpenFileNames(const QString &, const QString &)
{
    return QStringList();
}

QString ConsoleDialogs::getExistingDirectory(const QString &, const QString &)
{
    return QString();
}

QString ConsoleDialogs::chooseColour(const QString &, const QString &)
{
    return QString();
}

bool ConsoleDialogs::openUrl(const QUrl &)
{
    return false;
}
