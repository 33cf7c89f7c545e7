#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A private home for one test: HOME, XDG_CONFIG_HOME and the settings file point into a new
// temporary folder, which also holds an empty application folder and a desktop folder.
// Everything is put back when the sandbox goes.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // A path inside the sandbox (the sandbox itself for empty text), without a trailing "/".
    QString path(const QString &relative = QString()) const;
    QString configFolder() const { return path(QStringLiteral("config")); }
    QString settingsFile() const { return path(QStringLiteral("config/Kestrova.conf")); }
    QString desktopFolder() const { return path(QStringLiteral("home/Desktop")); }
    QString applicationFolder() const { return path(QStringLiteral("app")); }

    // Creates a file (and its folders) with the given bytes; returns its path.
    QString writeFile(const QString &relative, const QByteArray &bytes = QByteArray("x")) const;
    QString makeFolder(const QString &relative) const;

private:
    void setEnv(const char *name, const QString &value);

    QTemporaryDir m_dir;
    QMap<QByteArray, QByteArray> m_saved;
    QMap<QByteArray, bool> m_wasSet;
};
