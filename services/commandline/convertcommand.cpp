#include "services/commandline/convertcommand.h"

#include "core/appinfo.h"
#include "core/colourtable.h"
#include "core/paths.h"
#include "core/stepguard.h"
#include "services/commandline/consoletext.h"
#include "services/commandline/jsonlines.h"
#include "services/commandline/pathlistfile.h"
#include "services/commandline/startoptions.h"

#include <QDir>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// A JSON line at once: a script reads it while the run goes on, and has it if the run is killed.
void writeJson(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// A path of the command line as the run lists it: absolute, so that a result beside it and the
// summary name the same place, whatever the folder the run was started in. Put together as
// texts: a name that holds bytes which are not UTF-8 keeps them (see ByteNames).
QString absolute(const QString &path)
{
    return QDir::cleanPath(path.startsWith(QLatin1Char('/')) ? path
                                                             : QDir::currentPath() + QLatin1Char('/') + path);
}

// The width of the terminal on standard error; 80 when it cannot be told.
int terminalWidth()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

ConvertCommand::ConvertCommand(const StartOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_dialogs([this](const QString &title, const QString &text, Dialogs::Icon icon) { onMessage(title, text, icon); })
    , m_run(m_files, m_choices, m_busy, m_progress, m_dialogs)
{
    connect(&m_run, &ConversionRun::finished, this, &ConvertCommand::onRunFinished);
    // What the folder walk cannot hand over to the run fails as the run's own failures do;
    // what it leaves out (lock files) is skipped, as a file whose result is there already.
    m_treeAdder.accountForEveryFile([this](const QString &path, WalkContext::Untaken untaken, const QString &reason) {
        const bool failed = untaken == WalkContext::Untaken::Unreachable;
        if (m_options.json())
            writeJson(JsonLines::fileLine(path, QString(), failed ? "failed" : "skipped", reason, false));
        if (failed)
            m_walkFailures.append({0, path, reason});
        else
            ++m_walkSkipped;
    });
    m_run.setSkipExisting(m_options.skipExisting());
    if (m_options.json()) {
        connect(&m_run, &ConversionRun::fileConverted, this, [](const ConversionBatch::Converted &file) {
            writeJson(JsonLines::fileLine(file.input, file.output, "converted", QString(), file.savedAsPng));
        });
        connect(&m_run, &ConversionRun::fileFailed, this, [](const ConversionBatch::Failure &file) {
            writeJson(JsonLines::fileLine(file.input, QString(), "failed", file.reason, false));
        });
        connect(&m_run, &ConversionRun::fileSkipped, this, [](const ConversionBatch::Converted &file) {
            writeJson(JsonLines::fileLine(
                file.input, file.output, "skipped",
                tr("its result is there already, made from this file as it is now with the same choices"),
                file.savedAsPng));
        });
    }
    // Only a person at a terminal watches the line; a log would only fill with it.
    if (::isatty(STDERR_FILENO)) {
        // The run sets the share before the text of each file; the text is what moves the line.
        connect(&m_progress, &RunProgress::textChanged, this, &ConvertCommand::showProgress);
    }
}

void ConvertCommand::start()
{
    // Starting a converter (loading the picture library) takes longer than converting a small
    // picture, so it starts first and loads while the paths are checked and the folders walked.
    // Every path is at least one file; the run starts any further converters it can use.
    m_run.prepareConvertersFor(int(m_options.paths().size()));
    if (!applyChoices())
        return;
    if (!listPaths())
        return;
    if (m_ended) // interrupted during the walk
        return;
    if (m_files.count() == 0) {
        // Folders without a file that could be converted: what the walk could not hand over
        // failed, what it left out was skipped, nothing else happened.
        write(stderr, tr("vitrello: no files to convert\n"));
        if (m_walkFailures.isEmpty() && m_walkSkipped == 0 && !m_options.json())
            end(AllConverted);
        else
            printResult();
        return;
    }
    m_run.start();
    if (!m_run.isRunning() && !m_ended) {
        // The run stopped before converting anything (the converter program is missing, say);
        // its box has said why.
        if (!m_notice.isEmpty())
            write(stderr, ConsoleText::message(QStringLiteral("vitrello: "), m_notice));
        end(SomeFailed);
    }
}

void ConvertCommand::interrupt(int exitCode)
{
    if (m_ended)
        return;
    m_ended = true; // no summary: the run did not get to its end
    m_treeAdder.abandon();
    m_run.abandon();
    clearProgress();
    write(stderr, tr("vitrello: stopped before the end; files not converted yet were left alone\n"));
    emit finished(exitCode);
}

bool ConvertCommand::applyChoices()
{
    if (m_options.saveBeside()) {
        m_choices.chooseSaveBeside();
    } else {
        // The window refuses a run into a folder that does not exist; so does the command line,
        // before anything is converted.
        if (!IsFolder(m_options.outputFolder())) {
            write(stderr, tr("vitrello: the output folder does not exist: %1\n")
                              .arg(ConsoleText::quotedName(m_options.outputFolder())));
            end(UsageError);
            return false;
        }
        m_choices.setOutputFolder(absolute(m_options.outputFolder()));
        m_choices.chooseSaveIntoFolder();
        m_choices.setKeepFolderStructure(m_options.keepFolders());
    }
    if (m_options.colourIndex() == ColourTable::CustomIndex)
        m_choices.setCustomColour(m_options.customColour());
    else
        m_choices.setColourIndex(m_options.colourIndex());
    if (m_options.automaticColour())
        m_choices.chooseAutomaticColour();
    m_choices.setTolerance(m_options.tolerance());
    m_choices.setBackgroundOnly(m_options.backgroundOnly());
    m_choices.setSoftEdges(m_options.softEdges());
    m_choices.setTrim(m_options.trim());
    return true;
}

// The paths of the command line, then those of the list; false when the list cannot be read
// (nothing is converted then).
bool ConvertCommand::listPaths()
{
    for (const QString &typed : m_options.paths())
        listPath(typed);
    if (m_options.filesFrom().isEmpty())
        return true;
    PathListFile list(m_options.filesFrom(), m_options.nulSeparated());
    if (list.open()) {
        QString typed;
        while (!m_ended && list.next(typed))
            listPath(typed);
    }
    if (list.error().isEmpty())
        return true;
    write(stderr, QLatin1String("vitrello: ") + ConsoleText::oneLine(list.error()) + QLatin1Char('\n'));
    end(UsageError);
    return false;
}

// Folders are walked for all their files, as when they are dropped on the list; every other
// path is listed as it is, so that the run tells what is wrong with it.
void ConvertCommand::listPath(const QString &typed)
{
    const QString path = absolute(typed);
    if (IsFolder(path)) {
        StepGuard guard(m_dialogs);
        m_treeAdder.addTree(guard, path, QStringLiteral("*.*"));
    } else {
        m_files.append(path);
    }
}

void ConvertCommand::onMessage(const QString &title, const QString &text, Dialogs::Icon icon)
{
    // Warnings (an error report, the missing converter) are said at once. The information boxes
    // (the checks before a run) tell a person at the window what the command line
    // tells in its own summary and exit code.
    if (icon == Dialogs::Icon::Warning) {
        clearProgress();
        // The program's own boxes bear its name, which the line already starts with.
        const QString heading = title == AppInfo::applicationTitle() ? QString() : title + QLatin1String(": ");
        write(stderr, ConsoleText::message(QStringLiteral("vitrello: "), heading + text));
    } else {
        m_notice = text;
    }
}

void ConvertCommand::onRunFinished()
{
    if (m_ended)
        return;
    clearProgress();
    printResult();
}

void ConvertCommand::printResult()
{
    if (m_options.json())
        printJsonSummary();
    else
        printSummary();
    end(m_walkFailures.isEmpty() && m_run.result().failed.isEmpty() ? AllConverted : SomeFailed);
}

void ConvertCommand::showProgress()
{
    // The progress is put back to its idle text as the run ends; the summary follows.
    if (m_ended || !m_run.isRunning() || m_progress.text() == RunProgress::idleText())
        return;
    // Capped as the window's bar is: the waiting note moves the share on during a long file.
    QString line = QStringLiteral("%1% %2")
                       .arg(m_progress.shownPercent(), 3)
                       .arg(ConsoleText::oneLine(m_progress.text()));
    // One line that is drawn over again: it must not wrap.
    const int width = terminalWidth() - 1;
    if (line.size() > width)
        line = line.left(qMax(0, width - 1)) + QChar(0x2026);
    write(stderr, QLatin1String("\r\x1b[K") + line);
    m_progressShown = true;
}

void ConvertCommand::clearProgress()
{
    if (!m_progressShown)
        return;
    write(stderr, QStringLiteral("\r\x1b[K"));
    m_progressShown = false;
}

// The command line's words for what the run did.
void ConvertCommand::printSummary()
{
    const ConversionRun::Result &result = m_run.result();
    QString summary;
    // What the walk could not hand over failed first, before the run began.
    for (const QList<ConversionBatch::Failure> *failures : {&std::as_const(m_walkFailures), &result.failed}) {
        for (const ConversionBatch::Failure &failure : *failures)
            summary += tr("failed: %1: %2")
                           .arg(ConsoleText::quotedName(failure.input), ConsoleText::oneLine(failure.reason))
                       + QLatin1Char('\n');
    }
    const qsizetype failed = m_walkFailures.size() + result.failed.size();
    for (const ConversionBatch::Converted &file : result.converted) {
        if (file.savedAsPng)
            summary += tr("saved as PNG: %1 -> %2")
                           .arg(ConsoleText::quotedName(file.input), ConsoleText::quotedName(file.output))
                       + QLatin1Char('\n');
    }
    // Skipped files are counted whenever there can be any: with --skip-existing, and when a
    // folder's lock files were left out.
    const qsizetype skipped = m_walkSkipped + result.skipped.size();
    if (m_options.skipExisting() || skipped > 0)
        summary += tr("converted: %1, failed: %2, skipped: %3").arg(result.converted.size()).arg(failed).arg(skipped);
    else
        summary += tr("converted: %1, failed: %2").arg(result.converted.size()).arg(failed);
    write(stdout, summary + QLatin1Char('\n'));
}

void ConvertCommand::printJsonSummary()
{
    const ConversionRun::Result &result = m_run.result();
    writeJson(JsonLines::summaryLine(int(result.converted.size()), int(m_walkFailures.size() + result.failed.size()),
                                     int(m_walkSkipped + result.skipped.size())));
}

void ConvertCommand::end(int exitCode)
{
    m_ended = true;
    emit finished(exitCode);
}
