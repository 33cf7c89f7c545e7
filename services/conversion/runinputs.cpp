/*
 * Collects the identities of the run's input paths once, and checks a candidate output path
 * against them by identity instead of by text.
 */
#include "services/conversion/runinputs.h"

RunInputs::RunInputs(const QStringList &paths)
{
    m_files.reserve(paths.size());
    for (const QString &path : paths) {
        if (const std::optional<FileIdentity> identity = IdentityOf(path))
            m_files.insert(*identity);
    }
}

bool RunInputs::contains(const QString &path) const
{
    if (m_files.isEmpty())
        return false;
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && m_files.contains(*identity);
}
