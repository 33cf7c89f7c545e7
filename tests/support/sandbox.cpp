/*
 * Creates the config, home/Desktop and app folders in a fresh temporary folder. It points HOME,
 * XDG_CONFIG_HOME, QSettings and the application folder at them, and resets the settings' warnings
 * about earlier read or write failures. setEnv keeps the first value each variable had, so the
 * destructor can restore that value or unset the variable again.
 */
#include "support/sandbox.h"

#include "core/appinfo.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

Sandbox::Sandbox()
{
    QDir(path()).mkpath(QStringLiteral("config"));
    QDir(path()).mkpath(QStringLiteral("home/Desktop"));
    QDir(path()).mkpath(QStringLiteral("app"));
    setEnv("HOME", path(QStringLiteral("home")));
    setEnv("XDG_CONFIG_HOME", configFolder());
    // QSettings remembers the config folder it saw first; point it here explicitly.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder());
    AppInfo::setApplicationFolder(applicationFolder());
    Settings::resetWriteFailureWarning();
    Settings::resetReadFailureWarning();
}

Sandbox::~Sandbox()
{
    AppInfo::setApplicationFolder(QString());
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (m_wasSet.value(it.key()))
            qputenv(it.key().constData(), it.value());
        else
            qunsetenv(it.key().constData());
    }
}

QString Sandbox::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
}

QString Sandbox::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return file;
}

QString Sandbox::makeFolder(const QString &relative) const
{
    QDir().mkpath(path(relative));
    return path(relative);
}

void Sandbox::setEnv(const char *name, const QString &value)
{
    // Only the first change of a name records its original, so setting the same variable twice
    // still restores what it was before the sandbox. m_wasSet tells an unset variable apart from
    // one set to empty text.
    if (!m_saved.contains(name)) {
        m_wasSet.insert(name, qEnvironmentVariableIsSet(name));
        m_saved.insert(name, qgetenv(name));
    }
    qputenv(name, QFile::encodeName(value));
}
