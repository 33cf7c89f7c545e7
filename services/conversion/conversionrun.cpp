#include "services/conversion/conversionrun.h"

#include "core/appinfo.h"
#include "core/busystate.h"
#include "core/dialogs.h"
#include "core/paths.h"
#include "core/userchoices.h"
#include "services/conversion/bytenames.h"
#include "services/conversion/converterpool.h"
#include "services/conversion/converterprocess.h"
#include "services/conversion/heldfolder.h"
#include "services/conversion/outputpath.h"
#include "services/conversion/runprogress.h"
#include "services/conversion/startedconverter.h"
#include "services/conversion/waitingnote.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

// How many converters a run starts when it is not told: JobsVariable, else one per core. The
// program's starter goes by the same rule.
int jobsByEnvironment()
{
    return ConverterLaunch::parallelJobs(qgetenv(ConversionRun::JobsVariable).constData());
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folders of subfolder ("a/b") below folder (held, at the path folderPath), made as far as
// they are missing, each opened through the one above it: a link planted below the output
// folder never leads a result out of it. Null with the refusal when one cannot be had.
std::shared_ptr<const HeldFolder> heldSubfolder(std::shared_ptr<const HeldFolder> folder, const QString &folderPath,
                                                const QString &subfolder, QString &refusal)
{
    QString path = WithoutTrailingSlash(folderPath);
    for (const QString &name : subfolder.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + name;
        folder = HeldFolder::below(*folder, name);
        if (folder)
            continue;
        const int error = errno;
        refusal = error == ELOOP
                      ? ConversionRun::tr("%1 is a symbolic link, and results are never written through links").arg(path)
                      : ConversionRun::tr("cannot create the folder %1: %2")
                            .arg(path, errorText(error));
        return nullptr;
    }
    return folder;
}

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
    return jobsByEnvironment();
}

QProcessEnvironment ConversionRun::converterEnvironment(int jobs) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString limit = QLatin1String(ConverterLaunch::ThreadLimitVariable);
    if (ConverterLaunch::limitsThreads(jobs, environment.contains(limit)))
        environment.insert(limit, QStringLiteral("1"));
    return environment;
}

void ConversionRun::adoptConverter(StartedConverter &&started)
{
    if (m_running || !started.isValid())
        return;
    // The starter chose its environment as a run does that sets no number of converters itself.
    const QString program = ConverterProcess::program();
    const QProcessEnvironment environment = converterEnvironment(jobsByEnvironment());
    m_pool->adopt(new ConverterProcess(std::move(started), program, environment));
}

void ConversionRun::prepareConverters()
{
    prepareConvertersFor(m_files.count());
}

void ConversionRun::prepareConvertersFor(int files)
{
    if (m_running)
        return;
    const QString converter = ConverterProcess::program();
    if (files <= 0 || !ConverterProcess::isInstalled(converter)) {
        m_pool->clear();
        return;
    }
    // No run needs more converters than it has files.
    const int jobs = parallelJobs();
    m_pool->fill(converter, converterEnvironment(jobs), qMin(jobs, files));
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

int ConversionRun::Result::savedAsPng() const
{
    return int(std::count_if(converted.cbegin(), converted.cend(),
                             [](const ConversionBatch::Converted &file) { return file.savedAsPng; }));
}

void ConversionRun::stop()
{
    if (!m_converting)
        return;
    m_stopped = true;
    m_batch->stop();
}

void ConversionRun::abandon()
{
    m_pool->clear();
    if (!m_running)
        return;
    // While the result is being shown the converters are done and the result told already.
    if (m_converting) {
        m_batch->abandon();
        collectResults();
    }
    releaseBusy();
    setConverting(false);
    end();
}

void ConversionRun::setConverting(bool converting)
{
    if (m_converting == converting)
        return;
    m_converting = converting;
    emit convertingChanged(converting);
}

// The checks and the preparation of a run; false when the run stopped before any converter
// was started (its box has been shown).
bool ConversionRun::startConverting()
{
    const QString title = AppInfo::applicationTitle();

    if (m_files.count() == 0) {
        m_dialogs.showMessage(title, tr("No files added."), Dialogs::Icon::None);
        return false;
    }
    if (!m_choices.saveBeside() && !IsFolder(m_choices.outputFolder())) {
        m_dialogs.showMessage(title, tr("Folder does not exist. Please select another folder."),
                              Dialogs::Icon::None);
        return false;
    }
    // Without a colour every file would fail, each with the converter's words for it.
    if (m_choices.converterColour().isEmpty()) {
        m_dialogs.showMessage(title, tr("No colour is chosen. Please choose the colour to make transparent."),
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
    m_batch->setSkipExisting(m_skipExisting);
    m_batch->setSameResult([this](int earlier, int position, const QString &output) {
        return sameResult(earlier, position, output);
    });
    connect(m_batch.get(), &ConversionBatch::started, this, &ConversionRun::fileStarted);
    connect(m_batch.get(), &ConversionBatch::progress, this, &ConversionRun::onPass);
    connect(m_batch.get(), &ConversionBatch::fileFinished, this, &ConversionRun::onFileFinished);
    connect(m_batch.get(), &ConversionBatch::finished, this, &ConversionRun::onBatchFinished);
    connect(m_batch.get(), &ConversionBatch::fileConverted, this, &ConversionRun::fileConverted);
    connect(m_batch.get(), &ConversionBatch::fileFailed, this, &ConversionRun::fileFailed);
    connect(m_batch.get(), &ConversionBatch::fileSkipped, this, &ConversionRun::fileSkipped);
    // What the run converts is fixed now: entries dragged, removed or added meanwhile are
    // neither converted twice nor left out.
    m_entries = m_files.entries();
    m_inputs = RunInputs(m_files.texts());
    m_destinations.clear();
    m_outputFolders.clear();
    m_result = Result();
    m_stopped = false;
    setConverting(true);
    // The batch may end before it returns, when no file gets as far as its converter.
    m_batch->start(int(m_entries.size()), [this](int position) { return prepare(position); });
    return true;
}

// The end steps: the window is put back and the result told; the run flag stays set until it
// has been handled (its box closed).
void ConversionRun::onBatchFinished()
{
    // Converters started ahead that the run did not need end with it.
    m_pool->clear();
    collectResults();
    resetWindow();
    setConverting(false);
    emit ended(m_result);
    if (m_running) // else the run was abandoned while the result was shown
        end();
}

void ConversionRun::collectResults()
{
    m_result = Result();
    m_result.total = int(m_entries.size());
    m_result.stopped = m_stopped;
    m_result.converted = m_batch->takeConvertedFiles();
    m_result.failed = m_batch->takeFailedFiles();
    m_result.skipped = m_batch->takeSkippedFiles();
    for (const ConversionBatch::Failure &failure : std::as_const(m_result.failed))
        m_result.failedEntries.append(m_entries.at(failure.position - 1));
    for (const ConversionBatch::Converted &file : std::as_const(m_result.converted)) {
        const QString destination = destinationOf(file.position);
        if (!m_result.destinations.contains(destination))
            m_result.destinations.append(destination);
    }
    m_entries.clear();
    m_inputs = RunInputs();
    m_outputFolders.clear();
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
    const FileListModel::Entry &listed = m_entries.at(position - 1);
    ConversionBatch::Entry entry;
    entry.input = listed.text;
    m_guard.run(Step::ShowShare, [&] {
        const int entries = m_files.count();
        if (entries == 0)
            throw StepError(tr("Division by zero: the list is empty."));
        m_progress.setValue(double(position) / entries * 100.0);
    });
    m_progress.setText(tr("Processing: ") + GetFileNamePart(entry.input));

    chooseOutput(position, listed, entry);
    entry.recipe = m_choices.recipe();
    m_baseText = m_progress.text();
    m_startValue = m_progress.wholeValue();
    m_fileCount = m_files.count();
    return entry;
}

// Where the result of a listed file goes under the choices as they are now; an entry left
// without an output says why.
void ConversionRun::chooseOutput(int position, const FileListModel::Entry &listed, ConversionBatch::Entry &entry)
{
    Destination destination;
    destination.intoFolder = m_choices.saveIntoFolder();
    destination.besideInput = m_choices.saveBeside();
    destination.folder = m_choices.outputFolder();
    const bool intoFolder = intoOutputFolder();
    // Files are prepared in list order: the positions of the list grow.
    const QString where = intoFolder ? destination.folder : QString();
    if (m_destinations.isEmpty() || m_destinations.last().second != where)
        m_destinations.append({position, where});
    const bool keepFolders = intoFolder && m_choices.keepFolderStructure();
    if (keepFolders && !listed.addedThrough.isEmpty()) {
        const std::optional<QString> subfolder = SubfolderBelow(listed.text, listed.addedThrough);
        if (!subfolder) {
            entry.refusal = tr("its folders below %1 cannot be repeated in the output folder").arg(listed.addedThrough);
            return;
        }
        destination.subfolder = *subfolder;
    }

    const TakenTest isListed = [this](const QString &path) { return m_inputs.contains(path); };
    const OutputPath output = OutputPathFor(entry.input, destination, IsSameFile, isListed);
    if (output.path.isEmpty()) {
        entry.refusal = OutputPathFor(entry.input, destination).path.isEmpty()
                            ? tr("the result would replace the original file")
                            : tr("the result would replace another listed file");
        return;
    }
    // The folders are made only when the file's turn comes: a run stopped early leaves none for
    // the files it did not reach. Nor for a file whose path holds bytes that are not UTF-8 text:
    // the system cannot be handed its name, and the batch fails it before any folder is used.
    if (!ByteNames::holdsRawBytes(entry.input)) {
        entry.folder =
            intoFolder ? outputFolder(destination, entry.refusal) : besideFolder(entry.input, entry.refusal);
        if (!entry.folder)
            return;
    }
    entry.output = output.path;
    entry.savedAsPng = output.savedAsPng;
}

// The output folder, opened when the run first puts a result in it (links in its path followed,
// as the user gave it) and held to the end of the run, with the sub-folders of the destination
// below it; null with the refusal when it cannot be had.
std::shared_ptr<const HeldFolder> ConversionRun::outputFolder(const Destination &destination, QString &refusal)
{
    std::shared_ptr<const HeldFolder> folder = m_outputFolders.value(destination.folder);
    if (!folder) {
        folder = HeldFolder::open(destination.folder);
        if (!folder) {
            const int error = errno;
            refusal = tr("cannot write in %1: %2").arg(destination.folder, errorText(error));
            return nullptr;
        }
        m_outputFolders.insert(destination.folder, folder);
    }
    if (destination.subfolder.isEmpty())
        return folder;
    return heldSubfolder(folder, destination.folder, destination.subfolder, refusal);
}

// The folder of an original, opened at its file's turn (links in its path followed, as the
// user listed it); null with the refusal when it cannot be had.
std::shared_ptr<const HeldFolder> ConversionRun::besideFolder(const QString &input, QString &refusal)
{
    const QString folder = GetFolderPart(input).isEmpty() ? QStringLiteral(".") : GetFolderPart(input);
    std::shared_ptr<const HeldFolder> held = HeldFolder::open(folder);
    if (!held) {
        const int error = errno;
        refusal = tr("cannot write in %1: %2").arg(folder, errorText(error));
    }
    return held;
}

// Where the result of the file at a position was to go when its turn came (see Result).
QString ConversionRun::destinationOf(int position) const
{
    const auto from = std::upper_bound(m_destinations.cbegin(), m_destinations.cend(), position,
                                       [](int at, const std::pair<int, QString> &change) { return at < change.first; });
    return from == m_destinations.cbegin() ? QString() : std::prev(from)->second;
}

// Whether results go into the output folder: with neither save option chosen, the folder box
// decides.
bool ConversionRun::intoOutputFolder() const
{
    return m_choices.saveIntoFolder() || !m_choices.saveBeside();
}

// Why a listed file gets no result: an earlier one of the run has made its result already.
QString ConversionRun::sameResult(int earlierPosition, int position, const QString &output) const
{
    const FileListModel::Entry &earlier = m_entries.at(earlierPosition - 1);
    const FileListModel::Entry &listed = m_entries.at(position - 1);
    if (earlier.text == listed.text || IsSameFile(earlier.text, listed.text))
        return tr("listed more than once: its result %1 is made from the entry before").arg(output);
    // Kept folders part files that came through folders from different places below them.
    const bool foldersCouldBeKept = intoOutputFolder() && !m_choices.keepFolderStructure();
    const bool foldersWouldPart = foldersCouldBeKept && !earlier.addedThrough.isEmpty()
                                  && !listed.addedThrough.isEmpty()
                                  && SubfolderBelow(earlier.text, earlier.addedThrough)
                                         != SubfolderBelow(listed.text, listed.addedThrough);
    if (foldersWouldPart)
        return tr("%1 already has the result %2; to keep both, turn on \"%3\" or rename one of them")
            .arg(earlier.text, output, tr("Keep folder structure"));
    return tr("%1 already has the result %2; to keep both, rename one of them").arg(earlier.text, output);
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
