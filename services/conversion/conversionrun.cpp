#include "services/conversion/conversionrun.h"

#include "core/appinfo.h"
#include "core/busystate.h"
#include "core/dialogs.h"
#include "ui/form1.h"
#include "ui/progressbar.h"
#include "core/stepguard.h"
#include "services/conversion/converterdeployment.h"
#include "services/conversion/outputpath.h"
#include "services/conversion/waitingnote.h"
#include "services/filelist/filelistmodel.h"
#include "ui/filelistview.h"
#include "core/paths.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>

namespace {

// The final box lists at most this many failed files by name.
constexpr int kListedFailures = 10;

} // namespace

ConversionRun::ConversionRun(Form1 &form)
    : QObject(nullptr)
    , m_form(form)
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

QString ConversionRun::policyFolder() const
{
    return m_deployment ? m_deployment->policyFolder() : QString();
}

QStringList ConversionRun::temporaryFiles() const
{
    return m_batch ? m_batch->temporaryFiles() : QStringList();
}

void ConversionRun::PushButton8_Click()
{
    if (m_running) // a run is going on: a second click does nothing
        return;
    m_running = true;
    m_abandoned = false;
    StepGuard guard(m_form.dialogs());
    m_guard = &guard;
    run(guard);
    m_guard = nullptr;
    m_running = false;
}

void ConversionRun::abandon()
{
    if (!m_running)
        return;
    m_abandoned = true;
    if (m_batch)
        m_batch->abandon();
    if (m_deployment)
        m_deployment->remove();
    if (m_loop)
        m_loop->quit();
}

void ConversionRun::run(StepGuard &guard)
{
    FileListView *list = m_form.listView();
    Dialogs &dialogs = m_form.dialogs();
    const QString title = AppInfo::applicationTitle();

    if (list->count() == 0) {
        dialogs.showMessage(title, QStringLiteral("No files added."), Dialogs::Icon::None);
        return;
    }
    if (!m_form.option2()->isChecked() && !IsFolder(m_form.text1()->text())) {
        dialogs.showMessage(title, QStringLiteral("Folder does not exist. Please select another folder."),
                            Dialogs::Icon::None);
        return;
    }
    m_form.busyState().begin();
    m_holdsBusy = true;

    // The converter is looked up once per run; without one nothing is written or deleted.
    const QString converter = ConverterDeployment::findConverter();
    if (converter.isEmpty()) {
        resetWindow();
        dialogs.showMessage(title,
                            tr("The image converter of ImageMagick (\"magick\" or \"convert\") was not found, so "
                               "no file was converted.\n\nInstall the package \"%1\" (for example with: sudo apt "
                               "install %1) and start converting again.")
                                .arg(QLatin1String(ConverterDeployment::PackageName)),
                            Dialogs::Icon::Warning);
        return;
    }
    m_deployment = std::make_unique<ConverterDeployment>();
    if (!guard.run(Step::DeployConverter, [&] { m_deployment->deploy(); })) {
        // Without its policy the converter would read any format it knows: convert nothing.
        m_deployment.reset();
        resetWindow();
        return;
    }

    const int jobs = parallelJobs();
    QProcessEnvironment environment = m_deployment->environment();
    // Several converters at once already keep every core busy; their own worker threads
    // would only compete with each other.
    if (jobs > 1 && !environment.contains(QStringLiteral("MAGICK_THREAD_LIMIT")))
        environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    m_batch = std::make_unique<ConversionBatch>(converter, environment, m_deployment->policyFolder());
    m_batch->setParallelJobs(jobs);
    m_batch->setPassInterval(m_passInterval);
    connect(m_batch.get(), &ConversionBatch::started, this, &ConversionRun::fileStarted);
    connect(m_batch.get(), &ConversionBatch::progress, this, &ConversionRun::onPass);
    connect(m_batch.get(), &ConversionBatch::fileFinished, this, &ConversionRun::onFileFinished);
    const int count = list->count();
    m_inputs = RunInputs(list->fileModel()->texts().mid(0, count));
    m_total = count;
    m_converted.clear();
    m_failed.clear();

    if (m_batch) {
        QEventLoop loop;
        m_loop = &loop;
        connect(m_batch.get(), &ConversionBatch::finished, &loop, &QEventLoop::quit);
        m_batch->start(count, [this](int position) { return prepare(position); });
        if (m_batch->isRunning())
            loop.exec();
        m_loop = nullptr;
        m_converted = m_batch->convertedFiles();
        m_failed = m_batch->failedFiles();
    }
    m_inputs = RunInputs();
    if (m_abandoned) // the window is closing: abandon() has cleaned up
        return;

    guard.run(Step::RemoveConverter, [&] { m_deployment->remove(); });
    m_deployment.reset();
    resetWindow();
    dialogs.showMessage(title, doneText(), Dialogs::Icon::None);
}

// The steps for one file when its turn comes: the bar, the destination and the colour, all
// read now, so a change made during the run applies to the files not yet started.
ConversionBatch::Entry ConversionRun::prepare(int position)
{
    StepGuard &guard = *m_guard;
    FileListView *list = m_form.listView();
    ProgressBar *bar = m_form.progressBar();
    ConversionBatch::Entry entry;

    guard.run(Step::ReadEntry, [&] { entry.input = list->itemText(position); });
    guard.run(Step::ShowShare, [&] {
        const int entries = list->count();
        if (entries == 0)
            throw StepError(tr("Division by zero: the list is empty."));
        bar->setRealValue(double(position) / entries * 100.0);
    });
    bar->setText(QLatin1String("Processing: ") + GetFileNamePart(entry.input));
    m_form.setMousePointer(Form1::BusyPointer);

    Destination destination;
    destination.intoFolder = m_form.option1()->isChecked();
    destination.besideInput = m_form.option2()->isChecked();
    destination.folder = m_form.text1()->text();
    const TakenTest isListed = [this](const QString &path) { return m_inputs.contains(path); };
    entry.output = OutputPathFor(entry.input, destination, IsSameFile, isListed);
    if (entry.output.isEmpty()) {
        entry.refusal = OutputPathFor(entry.input, destination).isEmpty()
                            ? tr("the result would replace the original file")
                            : tr("the result would replace another listed file");
    }
    entry.colour = m_form.combo1()->currentText().toLower();
    m_baseText = bar->text();
    m_startValue = bar->wholeValue();
    m_fileCount = list->count();
    return entry;
}

void ConversionRun::onPass(int passes)
{
    WaitingNote::showPass(*m_form.progressBar(), m_baseText, m_startValue, m_fileCount, passes);
    emit waitingShown(passes);
}

// A conversion has ended: the bar shows the base text again, or the note of the oldest
// conversion that still runs.
void ConversionRun::onFileFinished()
{
    ProgressBar *bar = m_form.progressBar();
    const int oldest = m_batch ? m_batch->oldestPasses() : -1;
    if (oldest >= WaitingNote::FirstPass)
        bar->setText(WaitingNote::text(m_baseText, oldest));
    else
        WaitingNote::showEnd(*bar, m_baseText);
}

void ConversionRun::releaseBusy()
{
    if (m_holdsBusy)
        m_form.busyState().end();
    m_holdsBusy = false;
}

void ConversionRun::resetWindow()
{
    releaseBusy();
    m_form.progressBar()->setRealValue(0);
    m_form.progressBar()->setText(QStringLiteral("Progress Bar"));
}

QString ConversionRun::doneText() const
{
    QString text = QStringLiteral("Done.");
    if (m_failed.isEmpty())
        return text;
    text += QLatin1String("\n\n") + tr("%1 of %2 files failed:").arg(m_failed.size()).arg(m_total);
    for (int i = 0; i < m_failed.size() && i < kListedFailures; ++i)
        text += QLatin1Char('\n') + m_failed.at(i).input + QLatin1String(": ") + m_failed.at(i).reason;
    if (m_failed.size() > kListedFailures)
        text += QLatin1Char('\n') + QStringLiteral("and %1 more").arg(m_failed.size() - kListedFailures);
    return text;
}
