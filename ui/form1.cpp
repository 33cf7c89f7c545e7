#include "ui/form1.h"
#include "ui_form1.h"

#include "core/appinfo.h"
#include "core/busystate.h"
#include "core/colourtable.h"
#include "core/dialogs.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/stepguard.h"
#include "core/userchoices.h"
#include "services/conversion/conversionrun.h"
#include "services/conversion/runprogress.h"
#include "services/desktop/desktopfeedback.h"
#include "services/conversion/runreport.h"
#include "services/filelist/addfilescommand.h"
#include "services/filelist/addfoldercommand.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"
#include "services/folders/folderpicker.h"
#include "services/samples/samplefiles.h"
#include "ui/colourbox.h"
#include "ui/cursorfile.h"
#include "ui/framestyle.h"
#include "ui/previewwindow.h"
#include "ui/windowcentring.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>

namespace {

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

Form1::Form1(Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::Form1>())
    , m_dialogs(dialogs)
    , m_busy(new BusyState(this))
    , m_choices(new UserChoices(this))
    , m_files(new FileListModel(this))
    , m_progress(new RunProgress(this))
    , m_randomDraw([] { return QRandomGenerator::global()->bounded(1, 101); })
{
    m_ui->setupUi(this);
    // The frames and option buttons are white (the form says so); the window itself takes
    // the button face.
    setBackground(this, palette().color(QPalette::Button));
    // A style shades a frame's inside; the frames draw a plain outline on their own white.
    auto *frameStyle = new FrameStyle;
    frameStyle->setParent(this);
    for (QGroupBox *frame : findChildren<QGroupBox *>())
        frame->setStyle(frameStyle);
    // A button fills with its button colour; the option buttons take their background colour.
    for (QRadioButton *option : {m_ui->Option1, m_ui->Option2})
        option->setBackgroundRole(QPalette::Window);
    // Designer keeps whole points only; the buttons' captions are 11.25 points.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        QFont font = button->font();
        font.setPointSizeF(11.25);
        button->setFont(font);
    }
    m_ui->ListView1->setFileModel(m_files);
    m_ui->ListView1->setBusyState(m_busy);
    m_ui->ProgressBar1->setModel(*m_progress);
    bindChoices();
    watchPointerMoves();

    // A long command shows the busy pointer until the last one has ended.
    connect(m_busy, &BusyState::changed, this,
            [this](bool busy) { setMousePointer(busy ? Pointer::Busy : Pointer::Default); });
    m_treeAdder = std::make_unique<FolderTreeAdder>(*m_files);
    m_addFiles = std::make_unique<AddFilesCommand>(*m_files, m_dialogs, *m_treeAdder);
    m_addFolder = std::make_unique<AddFolderCommand>(m_dialogs, *m_busy, *m_treeAdder);
    m_run = std::make_unique<ConversionRun>(*m_files, *m_choices, *m_busy, *m_progress, m_dialogs);
    // While converters work, "Start Converting" stops them.
    connect(m_run.get(), &ConversionRun::convertingChanged, this, [this](bool converting) {
        m_ui->PushButton8->setText(converting ? tr("Stop") : tr("Start Converting"));
    });
    // The task bar entry follows the run, and a run that ends while the user is elsewhere says so.
    m_desktop = new DesktopFeedback(QDBusConnection::sessionBus(), this);
    connect(m_progress, &RunProgress::valueChanged, this, [this](double percent) {
        if (m_run->isConverting())
            m_desktop->showProgress(percent / 100);
    });
    connect(m_run.get(), &ConversionRun::ended, this,
            [this](const ConversionRun::Result &result) { m_desktop->runEnded(result, isActiveWindow()); });
    connect(m_run.get(), &ConversionRun::ended, this, &Form1::showRunResult);
    // While the user picks a colour and a folder, the converters of the coming run start. Files
    // chosen in a dialog come one by one: the converters follow the list once those are in.
    m_prepareConverters = new QTimer(this);
    m_prepareConverters->setSingleShot(true);
    connect(m_prepareConverters, &QTimer::timeout, m_run.get(), &ConversionRun::prepareConverters);
    const auto prepareSoon = [this] { m_prepareConverters->start(); };
    for (const auto change : {&FileListModel::rowsInserted, &FileListModel::rowsRemoved})
        connect(m_files, change, this, prepareSoon);
    connect(m_files, &FileListModel::modelReset, this, prepareSoon);
    m_preview = new PreviewWindow(*m_choices, this);
    // A cleared list leaves nothing to preview; a large picture's memory is given back.
    connect(m_files, &FileListModel::modelReset, m_preview, &QWidget::close);
    connect(m_ui->ListView1, &FileListView::pathsDropped, this, &Form1::addPaths);
    connect(m_ui->ListView1, &FileListView::previewRequested, this, &Form1::showPreview);
    connect(m_ui->ListView1, &FileListView::openFolderRequested, this, &Form1::openContainingFolder);
    connect(m_ui->PushButton2, &QPushButton::clicked, this, &Form1::addImageFiles);
    connect(m_ui->PushButton3, &QPushButton::clicked, this, &Form1::addFolder);
    connect(m_ui->PushButton4, &QPushButton::clicked, this, &Form1::clearList);
    connect(m_ui->PushButton5, &QPushButton::clicked, this, &Form1::loadSamples);
    connect(m_ui->PushButton7, &QPushButton::clicked, this, &Form1::browseOutputFolder);
    connect(m_ui->PushButton8, &QPushButton::clicked, this, &Form1::startConversion);

    Settings::setWriteFailureHandler([this](const QString &file, const QString &reason) {
        m_dialogs.showMessage(AppInfo::applicationTitle(),
                              tr("Your choices cannot be saved in %1:\n%2\nThe program goes on; choices made "
                                 "now are lost when it ends.")
                                  .arg(file, reason),
                              Dialogs::Icon::Warning);
    });
    Settings::setReadFailureHandler([this](const QString &file, const QString &reason) {
        m_dialogs.showMessage(AppInfo::applicationTitle(),
                              tr("Your saved choices cannot be read from %1:\n%2\nThe program goes on; choices it "
                                 "could not read start from their defaults.")
                                  .arg(file, reason),
                              Dialogs::Icon::Warning);
    });
}

Form1::~Form1()
{
    Settings::setWriteFailureHandler(nullptr);
    Settings::setReadFailureHandler(nullptr);
}

FileListView *Form1::listView() const
{
    return m_ui->ListView1;
}

ProgressBar *Form1::progressBar() const
{
    return m_ui->ProgressBar1;
}

// The colour box, the save options and the output folder show the user's choices, and every
// change the user makes goes to the choices, which store it at once.
void Form1::bindChoices()
{
    ColourBox *colourBox = m_ui->Combo1;
    colourBox->fill(m_choices->customColour());
    // Filling the box selects nothing; the restore selects the stored colour.
    colourBox->setCurrentIndex(m_choices->shownColourIndex());
    // The custom entry stands for a colour only once the chooser has given one: reaching it
    // changes nothing until the user has picked (activated) it.
    connect(colourBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index == ColourTable::AutomaticIndex)
            m_choices->chooseAutomaticColour();
        else if (index != ColourTable::CustomIndex)
            m_choices->setColourIndex(index);
    });
    connect(colourBox, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index == ColourTable::CustomIndex)
            chooseCustomColour();
    });
    connect(m_choices, &UserChoices::colourChanged, this, &Form1::showColour);

    QSpinBox *toleranceBox = m_ui->Spin1;
    toleranceBox->setValue(m_choices->tolerance());
    connect(toleranceBox, qOverload<int>(&QSpinBox::valueChanged), m_choices, &UserChoices::setTolerance);
    connect(m_choices, &UserChoices::toleranceChanged, toleranceBox, &QSpinBox::setValue);

    connect(m_ui->Option1, &QRadioButton::clicked, m_choices, &UserChoices::chooseSaveIntoFolder);
    connect(m_ui->Option2, &QRadioButton::clicked, m_choices, &UserChoices::chooseSaveBeside);
    connect(m_choices, &UserChoices::saveOptionChanged, this, &Form1::showSaveOptions);
    showSaveOptions();

    // Under the colour box: how the colour is taken out.
    const struct
    {
        QCheckBox *box;
        bool (UserChoices::*isOn)() const;
        void (UserChoices::*set)(bool);
        void (UserChoices::*changed)(bool);
    } switches[] = {
        {m_ui->Check2, &UserChoices::backgroundOnly, &UserChoices::setBackgroundOnly, &UserChoices::backgroundOnlyChanged},
        {m_ui->Check3, &UserChoices::softEdges, &UserChoices::setSoftEdges, &UserChoices::softEdgesChanged},
        {m_ui->Check4, &UserChoices::trim, &UserChoices::setTrim, &UserChoices::trimChanged},
    };
    for (const auto &choice : switches) {
        choice.box->setChecked((m_choices->*choice.isOn)());
        connect(choice.box, &QCheckBox::toggled, m_choices, choice.set);
        connect(m_choices, choice.changed, choice.box, &QCheckBox::setChecked);
    }

    QCheckBox *keepFolders = m_ui->Check1;
    connect(keepFolders, &QCheckBox::toggled, m_choices, &UserChoices::setKeepFolderStructure);
    connect(m_choices, &UserChoices::keepFolderStructureChanged, keepFolders, &QCheckBox::setChecked);

    QLineEdit *folderBox = m_ui->Text1;
    connect(folderBox, &QLineEdit::textChanged, m_choices, &UserChoices::setOutputFolder);
    connect(m_choices, &UserChoices::outputFolderChanged, folderBox, [folderBox](const QString &folder) {
        if (folderBox->text() != folder)
            folderBox->setText(folder);
    });
}

void Form1::showColour()
{
    m_ui->Combo1->showCustomColour(m_choices->customColour());
    m_ui->Combo1->setCurrentIndex(m_choices->shownColourIndex());
}

// The custom entry opens the colour chooser, at the custom colour when there is one. A chosen
// colour becomes the choice; cancelling puts the box back on the colour chosen before.
void Form1::chooseCustomColour()
{
    const QString hex = m_dialogs.chooseColour(tr("Custom Color"), m_choices->customColour());
    if (hex.isEmpty())
        m_ui->Combo1->setCurrentIndex(m_choices->shownColourIndex());
    else
        m_choices->setCustomColour(hex);
}

void Form1::showSaveOptions()
{
    // A hand-edited store may choose neither option, which an exclusive group cannot show.
    m_ui->saveOptions->setExclusive(false);
    m_ui->Option1->setChecked(m_choices->saveIntoFolder());
    m_ui->Option2->setChecked(m_choices->saveBeside());
    m_ui->saveOptions->setExclusive(true);
    m_ui->Frame2->setEnabled(m_choices->saveIntoFolder());
}

// Pointer feedback: these places set the window pointer when the mouse moves over them.
void Form1::watchPointerMoves()
{
    const QList<QWidget *> watchedPlaces = {
        this,           m_ui->PushButton2, m_ui->PushButton3, m_ui->PushButton4, m_ui->PushButton5, m_ui->PushButton7,
        m_ui->PushButton8, m_ui->Frame1,   m_ui->Frame2,      m_ui->Frame3,      m_ui->Option1,     m_ui->Option2,
        m_ui->Check1,      m_ui->Check2,      m_ui->Check3,      m_ui->Check4};
    for (QWidget *watched : watchedPlaces) {
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
        // A move over a button must not reach the window background behind it as well.
        if (watched != this)
            watched->setAttribute(Qt::WA_NoMousePropagation);
    }
    connect(m_ui->ListView1, &FileListView::mouseMovedOver, this, [this] { hoverFeedback(Pointer::Default); });
}

void Form1::Form_Load()
{
    StepGuard guard(m_dialogs);
    const QString folder = AppInfo::applicationFolder();

    guard.run(Step::ApplySkin, [&] {
        const QString skin = folder + QLatin1String("/x/o.cjs");
        if (QFileInfo(skin).isFile())
            applySkin(skin);
    });
    setWindowTitle(AppInfo::productName());
    setWindowIcon(QIcon(QStringLiteral(":/icons/vitrello.png")));
    QCoreApplication::setApplicationName(AppInfo::applicationTitle());
    const QString handFile = folder + QLatin1String("/HAND-M.CUR");
    if (PathExists(handFile))
        guard.run(Step::LoadHandPointer, [&] {
            QString error;
            m_handLoaded = CursorFile::load(handFile, &m_handCursor, &error);
            if (!m_handLoaded)
                throw StepError(tr("The pointer %1 cannot be loaded. %2").arg(handFile, error));
        });
    if (m_randomDraw() == 7 && !AppInfo::homePage().isEmpty())
        m_dialogs.openUrl(QUrl(AppInfo::homePage()));
    // The second try covers a first recording that found no sample file.
    guard.run(Step::RecordSamples, &SampleFiles::recordUnlessRecorded);
    guard.run(Step::RecordSamplesAgain, &SampleFiles::recordUnlessRecorded);
    m_files->setHeaderText(tr("Image File(s)"));
    m_ui->ListView1->header()->resizeSection(0, 467); // 7000 twips
    m_choices->restoreOutputFolder();
    guard.run(Step::RestoreSaveIntoFolder, [this] { m_choices->restoreSaveIntoFolder(); });
    guard.run(Step::RestoreSaveBeside, [this] { m_choices->restoreSaveBeside(); });
    guard.run(Step::RestoreColour, [this] { m_choices->restoreColour(); });
    guard.run(Step::RestoreTolerance, [this] { m_choices->restoreTolerance(); });
    guard.run(Step::RestoreKeepFolderStructure, [this] { m_choices->restoreKeepFolderStructure(); });
    guard.run(Step::RestoreAutomaticColour, [this] { m_choices->restoreAutomaticColour(); });
    guard.run(Step::RestoreBackgroundOnly, [this] { m_choices->restoreBackgroundOnly(); });
    guard.run(Step::RestoreSoftEdges, [this] { m_choices->restoreSoftEdges(); });
    guard.run(Step::RestoreTrim, [this] { m_choices->restoreTrim(); });
}

void Form1::showCentred()
{
    WindowCentring::showCentred(this);
}

void Form1::applySkin(const QString &skinFile)
{
    // With a skin, the frames and option buttons take the button-face colour of the window.
    const QColor buttonFace = palette().color(QPalette::Button);
    setBackground(this, buttonFace);
    for (QWidget *child : findChildren<QWidget *>()) {
        if (qobject_cast<QGroupBox *>(child) || qobject_cast<QRadioButton *>(child)
            || qobject_cast<QCheckBox *>(child) || qobject_cast<QLabel *>(child))
            setBackground(child, buttonFace);
    }
    QFile file(skinFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw StepError(tr("The skin %1 cannot be read. %2").arg(skinFile, file.errorString()));
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::setMousePointer(Pointer kind)
{
    m_pointer = kind;
    switch (kind) {
    case Pointer::Busy:
        setCursor(Qt::WaitCursor);
        break;
    case Pointer::Hand:
        if (m_handLoaded)
            setCursor(m_handCursor);
        else
            setCursor(Qt::ArrowCursor);
        break;
    case Pointer::Default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

bool Form1::isBusy() const
{
    return m_busy->isBusy();
}

// While busy the busy pointer stays, whatever the mouse passes over.
void Form1::hoverFeedback(Pointer kind)
{
    if (isBusy() || m_pointer == kind)
        return;
    setMousePointer(kind);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        const bool button = qobject_cast<QPushButton *>(watched) != nullptr;
        hoverFeedback(button ? Pointer::Hand : Pointer::Default);
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    m_prepareConverters->stop();
    m_run->abandon();
    m_treeAdder->abandon();
    m_preview->close();
    event->accept();
    emit windowClosed();
}

void Form1::addImageFiles()
{
    m_addFiles->chooseAndAdd();
}

void Form1::addFolder()
{
    m_addFolder->chooseAndAdd();
}

void Form1::clearList()
{
    m_ui->ListView1->ClearFileList();
}

void Form1::loadSamples()
{
    SampleFiles::load(*m_files, m_dialogs);
}

void Form1::browseOutputFolder()
{
    const QString folder = pickFolder(m_dialogs, tr("Save images to this folder"), QString());
    if (folder.isEmpty())
        return;
    Settings::WriteSetting(QLatin1String(Settings::Key::LastFolderDot), folder);
    m_choices->setOutputFolder(WithTrailingSlash(folder));
}

void Form1::addPaths(const QStringList &paths)
{
    m_addFiles->addDropped(paths);
}

void Form1::openPaths(const QStringList &paths)
{
    // Out of the taskbar and in front first: adding a large folder tree takes a while. Before
    // the window is first shown (paths that came during the start-up) it shows itself later.
    if (isVisible()) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
        activateWindow();
    }
    addPaths(paths);
}

void Form1::startConversion()
{
    if (m_run->isConverting())
        m_run->stop();
    else
        m_run->start();
}

// The run's closing box; the user may keep only the files that failed, to try them again.
void Form1::showRunResult()
{
    const ConversionRun::Result &result = m_run->result();
    if (RunReport(result).show(m_dialogs))
        m_files->setEntries(result.failedEntries);
}

void Form1::showPreview(const QString &path)
{
    m_preview->showFile(path);
}

void Form1::openContainingFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!m_dialogs.openUrl(QUrl::fromLocalFile(folder)))
        m_dialogs.showMessage(AppInfo::applicationTitle(), tr("The folder %1 cannot be opened.").arg(folder),
                              Dialogs::Icon::None);
}
