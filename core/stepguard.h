#pragma once

#include "core/steperror.h"

#include <QString>
#include <exception>
#include <utility>

class Dialogs;
class QWidget;

// Runs the numbered steps of one handler. A step that throws is reported once with the
// handler's location and the step's line number, and the handler goes on with its next step.
// A failure inside a routine that a step calls reports the calling step's number.
class StepGuard
{
public:
    StepGuard(Dialogs &dialogs, QWidget *parent, QString location)
        : m_dialogs(dialogs), m_parent(parent), m_location(std::move(location)) {}

    // Runs one step; true when it finished without a failure.
    template<typename Step>
    bool run(int line, Step &&step)
    {
        m_line = line;
        try {
            std::forward<Step>(step)();
            return true;
        } catch (const StepError &error) {
            report(error.description());
        } catch (const std::exception &error) {
            report(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

    // Evaluates the test of a conditional step. A failing test is reported and counts as true,
    // so the first branch of the conditional runs next.
    template<typename Test>
    bool test(int line, Test &&condition)
    {
        bool result = true;
        run(line, [&] { result = std::forward<Test>(condition)(); });
        return result;
    }

    // The number of the last numbered line reached (0 before the first).
    int line() const { return m_line; }
    QString location() const { return m_location; }
    Dialogs &dialogs() const { return m_dialogs; }
    QWidget *parentWidget() const { return m_parent; }

private:
    void report(const QString &description);

    Dialogs &m_dialogs;
    QWidget *m_parent;
    QString m_location;
    int m_line = 0;
};
