#include "services/conversion/conversionrun.h"

#include "core/appinfo.h"
#include "core/busystate.h"
#include "core/dialogs.h"
#include "core/paths.h"
#include "core/userchoices.h"
#include "services/conversion/converterpool.h"
#include "services/conversion/converterprocess.h"
#include "services/conversion/outputpath.h"
#include "services/conversion/runprogress.h"
#include "services/conversion/waitingnote.h"
#include "services/filelist/filelistmodel.h"

#include <QThread>
#include <algorithm>

namespace {

// The final box lists at most this many failed files by name.
constexpr int kListedFailures = 10;

} // namespace

ConversionRun::ConversionRun(const FileListModel &files, const UserChoices &choices, BusyState &busy,
                             RunProgress &progress, Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_choices(choices)
    , m_busy(busy)
    , m_progress(progress)
    , m_dialogs(dialogs)
    , m_guard(dialogs)
    , m_pool(std::make_unique<ConverterPool>())
{
}

ConversionRun::~ConversionRun()
{
    abandon();
}

int ConversionRun::parallelJobs() const
{
    if (m_jobs > 0)
        return m_jobs;
    bool ok = false;
    // Read in decimal: "010" means ten, and "0x3" is no whole number.
    const int fromEnvironment = qgetenv(JobsVariable).toInt(&ok, 10);
    if (ok && fromEnvironment > 0)
        return fromEnvironment;
    return qMax(1, QThread::idealThreadCount());
}

QProcessEnvironment ConversionRun::converterEnvironment(int jobs) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Several converters at once already keep every core busy; their own worker threads
    // would only compete with each other.
    if (jobs > 1 && !environment.contains(QStringLiteral("MAGICK_THREAD_LIMIT")))
        environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    return environment;
}

void ConversionRun::prepareConverters()
{
    if (m_running)
        return;
    const QString converter = ConverterProcess::program();
    if (m_files.count() == 0 || !ConverterProcess::isInstalled(converter)) {
        m_pool->clear();
        return;
    }
    // No run needs more converters than it has files.
    const int jobs = parallelJobs();
    m_pool->fill(converter, converterEnvironment(jobs), qMin(jobs, m_files.count()));
}

QStringList ConversionRun::temporaryFiles() const
{
    return m_batch ? m_batch->temporaryFiles() : QStringList();
}

void ConversionRun::start()
{
    if (m_running) // a run is going on: a second start does nothing
        return;
    m_running = true;
    if (!startConverting())
        m_running = false;
}

void ConversionRun::abandon()
{
    m_pool->clear();
    if (!m_running)
        return;
    if (m_batch) {
        m_batch->abandon();
        collectResults();
    }
    releaseBusy();
    end();
}

// The checks and the preparation of a run; false when the run stopped before any converter
// was started (its box has been shown).
bool ConversionRun::startConverting()
{
    const QString title = AppInfo::applicationTitle();

    if (m_files.count() == 0) {
        m_dialogs.showMessage(title, QStringLiteral("No files added."), Dialogs::Icon::None);
        return false;
    }
    if (!m_choices.saveBeside() && !IsFolder(m_choices.outputFolder())) {
        m_dialogs.showMessage(title, QStringLiteral("Folder does not exist. Please select another folder."),
                              Dialogs::Icon::None);
        return false;
    }
    m_busy.begin();
    m_holdsBusy = true;

    // The converter is looked up once per run; without one nothing is written or deleted.
    const QString converter = ConverterProcess::program();
    if (!ConverterProcess::isInstalled(converter)) {
        resetWindow();
        m_dialogs.showMessage(title,
                              tr("Vitrello's converter program was not found, so no file was converted:\n%1\n\n"
                                 "Install Vitrello again and start converting again.")
                                  .arg(converter),
                              Dialogs::Icon::Warning);
        return false;
    }

    const int jobs = parallelJobs();
    m_batch = std::make_unique<ConversionBatch>(converter, converterEnvironment(jobs));
    m_batch->setParallelJobs(jobs);
    m_batch->setPool(m_pool.get());
    m_batch->setPassInterval(m_passInterval);
    connect(m_batch.get(), &ConversionBatch::started, this, &ConversionRun::fileStarted);
    connect(m_batch.get(), &ConversionBatch::progress, this, &ConversionRun::onPass);
    connect(m_batch.get(), &ConversionBatch::fileFinished, this, &ConversionRun::onFileFinished);
    connect(m_batch.get(), &ConversionBatch::finished, this, &ConversionRun::onBatchFinished);
    const int count = m_files.count();
    m_inputs = RunInputs(m_files.texts());
    m_total = count;
    m_converted.clear();
    m_failed.clear();
    // The batch may end before it returns, when no file gets as far as its converter.
    m_batch->start(count, [this](int position) { return prepare(position); });
    return true;
}

// The end steps: the window is put back, the "Done." box tells what happened; the run flag stays
// set until the box has been closed.
void ConversionRun::onBatchFinished()
{
    // Converters started ahead that the run did not need end with it.
    m_pool->clear();
    collectResults();
    resetWindow();
    m_dialogs.showMessage(AppInfo::applicationTitle(), doneText(), Dialogs::Icon::None);
    if (m_running) // else the run was abandoned while the box was open
        end();
}

void ConversionRun::collectResults()
{
    m_converted = m_batch->convertedFiles();
    m_failed = m_batch->failedFiles();
    m_inputs = RunInputs();
}

void ConversionRun::end()
{
    m_running = false;
    emit finished();
}

// The steps for one file when its turn comes: the progress, the destination and the colour, all
// read now, so a change made during the run applies to the files not yet started.
ConversionBatch::Entry ConversionRun::prepare(int position)
{
    ConversionBatch::Entry entry;

    m_guard.run(Step::ReadEntry, [&] { entry.input = m_files.itemText(position); });
    m_guard.run(Step::ShowShare, [&] {
        const int entries = m_files.count();
        if (entries == 0)
            throw StepError(tr("Division by zero: the list is empty."));
        m_progress.setValue(double(position) / entries * 100.0);
    });
    m_progress.setText(QLatin1String("Processing: ") + GetFileNamePart(entry.input));

    Destination destination;
    destination.intoFolder = m_choices.saveIntoFolder();
    destination.besideInput = m_choices.saveBeside();
    destination.folder = m_choices.outputFolder();
    const TakenTest isListed = [this](const QString &path) { return m_inputs.contains(path); };
    entry.output = OutputPathFor(entry.input, destination, IsSameFile, isListed);
    if (entry.output.isEmpty()) {
        entry.refusal = OutputPathFor(entry.input, destination).isEmpty()
                            ? tr("the result would replace the original file")
                            : tr("the result would replace another listed file");
    }
    entry.colour = m_choices.converterColour();
    entry.fuzz = m_choices.tolerance();
    m_baseText = m_progress.text();
    m_startValue = m_progress.wholeValue();
    m_fileCount = m_files.count();
    return entry;
}

void ConversionRun::onPass(int passes)
{
    WaitingNote::showPass(m_progress, m_baseText, m_startValue, m_fileCount, passes);
    emit waitingShown(passes);
}

// A conversion has ended: the progress shows the base text again, or the note of the oldest
// conversion that still runs.
void ConversionRun::onFileFinished()
{
    const int oldest = m_batch ? m_batch->oldestPasses() : -1;
    if (oldest >= WaitingNote::FirstPass)
        m_progress.setText(WaitingNote::text(m_baseText, oldest));
    else
        WaitingNote::showEnd(m_progress, m_baseText);
}

void ConversionRun::releaseBusy()
{
    if (m_holdsBusy)
        m_busy.end();
    m_holdsBusy = false;
}

void ConversionRun::resetWindow()
{
    releaseBusy();
    m_progress.reset();
}

QString ConversionRun::doneText() const
{
    QString text = QStringLiteral("Done.");
    // Results keep their input's name unless the format could not hold transparency.
    const auto savedAsPng = std::count_if(m_converted.cbegin(), m_converted.cend(),
                                          [](const ConversionBatch::Converted &file) {
                                              return HoldsNoTransparency(file.input)
                                                     && !HoldsNoTransparency(file.output);
                                          });
    if (savedAsPng == 1)
        text += QLatin1String("\n\n") + tr("1 result was saved as PNG because its format cannot hold transparency.");
    else if (savedAsPng > 1)
        text += QLatin1String("\n\n")
                + tr("%1 results were saved as PNG because their format cannot hold transparency.").arg(savedAsPng);
    if (m_failed.isEmpty())
        return text;
    text += QLatin1String("\n\n") + tr("%1 of %2 files failed:").arg(m_failed.size()).arg(m_total);
    for (int i = 0; i < m_failed.size() && i < kListedFailures; ++i)
        text += QLatin1Char('\n') + m_failed.at(i).input + QLatin1String(": ") + m_failed.at(i).reason;
    if (m_failed.size() > kListedFailures)
        text += QLatin1Char('\n') + QStringLiteral("and %1 more").arg(m_failed.size() - kListedFailures);
    return text;
}
