#pragma once

#include <QString>
#include <stdexcept>

// A failure of one step of a guarded handler. The description is the failing operation's
// own message in plain words; it becomes the first line of the error report.
class StepError : public std::runtime_error
{
public:
    explicit StepError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description) {}

    QString description() const { return m_description; }

private:
    QString m_description;
};
