/*
 * Finds the installed converter and sets up a private temporary folder holding the policy file
 * that travels inside the program, whose path goes into the converter's environment. deploy()
 * replaces any earlier folder, remove() deletes it, and the destructor calls remove(), so a folder
 * lasts until the next deploy(), remove() or the object's end.
 */
#include "services/conversion/converterdeployment.h"

#include "core/steperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The temporary folder as the user named it. Qt gives an empty path for a TMPDIR that names
// no folder, which would put the private folder at the root of the file system.
QString temporaryFolder()
{
    const QString folder = QDir::tempPath();
    if (!folder.isEmpty())
        return folder;
    const QString named = qEnvironmentVariable("TMPDIR");
    return named.isEmpty() ? QStringLiteral("/tmp") : QDir::cleanPath(named);
}

} // namespace

ConverterDeployment::ConverterDeployment() = default;

ConverterDeployment::~ConverterDeployment()
{
    remove();
}

QString ConverterDeployment::findConverter()
{
    // "magick" is tried before "convert"; the first one found on the PATH is returned.
    for (const char *name : {"magick", "convert"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

void ConverterDeployment::deploy()
{
    // An earlier folder goes first, so one deployment holds at most one folder.
    remove();
    const QString temporary = temporaryFolder();
    // QTemporaryDir replaces the trailing XXXXXX with random characters to make a new folder name.
    auto folder = std::make_unique<QTemporaryDir>(temporary + QLatin1String("/vitrello-XXXXXX"));
    if (!folder->isValid())
        throw StepError(QCoreApplication::translate("ConverterDeployment",
                                                    "No private folder can be made in %1: %2")
                            .arg(temporary, folder->errorString()));
    QFile policy{QString::fromLatin1(PolicyResource)};
    if (!policy.open(QIODevice::ReadOnly))
        throw StepError(QCoreApplication::translate("ConverterDeployment", "The converter policy is missing: %1")
                            .arg(policy.errorString()));
    const QByteArray bytes = policy.readAll();
    QFile target(folder->filePath(QStringLiteral("policy.xml")));
    // A short write or a failed flush throws just as a failed open does.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.flush())
        throw StepError(QCoreApplication::translate("ConverterDeployment", "%1 cannot be written: %2")
                            .arg(target.fileName(), target.errorString()));
    target.close();
    // The folder is kept only once the policy is fully written; when anything above throws, the
    // local unique_ptr deletes the QTemporaryDir, which by default removes its folder.
    m_folder = std::move(folder);
}

void ConverterDeployment::remove()
{
    if (m_folder) {
        m_folder->remove();
        m_folder.reset();
    }
}

QString ConverterDeployment::policyFolder() const
{
    return m_folder ? m_folder->path() : QString();
}

QProcessEnvironment ConverterDeployment::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a deployed folder the environment is the system's, unchanged.
    if (m_folder)
        environment.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), m_folder->path());
    return environment;
}
