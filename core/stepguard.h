#pragma once

#include "core/reportpoints.h"
#include "core/steperror.h"

#include <QString>
#include <exception>
#include <utility>

class Dialogs;

// Runs the guarded steps of one handler. A step that throws is reported once with its report
// point (the handler's location and the step's line number), and the handler goes on with its
// next step. A failure inside a routine that a step calls is reported at the calling step.
class StepGuard
{
public:
    explicit StepGuard(Dialogs &dialogs)
        : m_dialogs(dialogs) {}

    // Runs one step; true when it finished without a failure.
    template<typename Work>
    bool run(const ReportPoint &point, Work &&work)
    {
        try {
            std::forward<Work>(work)();
            return true;
        } catch (const StepError &error) {
            report(point, error.description());
        } catch (const std::exception &error) {
            report(point, QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

    // Evaluates the test of a conditional step. A failing test is reported and counts as true,
    // so the first branch of the conditional runs next.
    template<typename Test>
    bool test(const ReportPoint &point, Test &&condition)
    {
        bool result = true;
        run(point, [&] { result = std::forward<Test>(condition)(); });
        return result;
    }

private:
    void report(const ReportPoint &point, const QString &description);

    Dialogs &m_dialogs;
};
