#include "ui/form1.h"

#include "core/appinfo.h"
#include "core/busystate.h"
#include "core/userchoices.h"
#include "ui/cursorfile.h"
#include "core/dialogs.h"
#include "ui/progressbar.h"
#include "core/settings.h"
#include "core/stepguard.h"
#include "services/conversion/conversionrun.h"
#include "services/filelist/addfilescommand.h"
#include "services/filelist/addfoldercommand.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"
#include "ui/filelistview.h"
#include "services/folders/folderpicker.h"
#include "core/paths.h"
#include "services/samples/samplefiles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>

namespace {

// Placement is given in twips, 15 to the pixel.
QRect twips(int left, int top, int width, int height)
{
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

QFont windowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont buttonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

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
    , m_dialogs(dialogs)
    , m_busy(new BusyState(this))
    , m_choices(new UserChoices(this))
    , m_randomDraw([] { return QRandomGenerator::global()->bounded(1, 101); })
{
    setObjectName(QStringLiteral("Form1"));
    createControls();
    // A long command shows the busy pointer until the last one has ended.
    connect(m_busy, &BusyState::changed, this,
            [this](bool busy) { setMousePointer(busy ? BusyPointer : DefaultPointer); });
    m_treeAdder = std::make_unique<FolderTreeAdder>(*m_listView->fileModel());
    m_addFiles = std::make_unique<AddFilesCommand>(*m_listView->fileModel(), m_dialogs, *m_treeAdder);
    m_addFolder = std::make_unique<AddFolderCommand>(m_dialogs, *m_busy, *m_treeAdder);
    m_run = std::make_unique<ConversionRun>(*this);
    m_listView->setBusyTest([this] { return isBusy(); });
    connect(m_listView, &FileListView::pathsDropped, this,
            [this](const QStringList &paths) { m_addFiles->addDropped(paths); });
    connect(m_listView, &FileListView::mouseMovedOver, this, [this] { hoverFeedback(DefaultPointer); });

    Settings::setWriteFailureHandler([this](const QString &file, const QString &reason) {
        m_dialogs.showMessage(AppInfo::applicationTitle(),
                              tr("Your choices cannot be saved in %1:\n%2\nThe program goes on; choices made "
                                 "now are lost when it ends.")
                                  .arg(file, reason),
                              Dialogs::Icon::Warning);
    });
}

Form1::~Form1()
{
    Settings::setWriteFailureHandler(nullptr);
}

QStringList Form1::colourNames()
{
    return {QStringLiteral("Black"), QStringLiteral("Blue"),   QStringLiteral("Brown"),  QStringLiteral("Cyan"),
            QStringLiteral("Gold"),  QStringLiteral("Green"),  QStringLiteral("Grey"),   QStringLiteral("Magenta"),
            QStringLiteral("Navy"),  QStringLiteral("Orange"), QStringLiteral("Pink"),   QStringLiteral("Purple"),
            QStringLiteral("Red"),   QStringLiteral("Silver"), QStringLiteral("Violet"), QStringLiteral("White"),
            QStringLiteral("Yellow")};
}

void Form1::createControls()
{
    setFixedSize(538, 504); // 8070 x 7560 twips
    setFont(windowFont());
    const QColor buttonFace = palette().color(QPalette::Button);
    setBackground(this, buttonFace);

    m_listView = new FileListView(this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setGeometry(twips(120, 120, 7800, 2535));
    m_listView->setToolTip(QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                                          "line to right and out of window to reveal full names."));

    auto makeButton = [this](const char *name, const QString &caption, QWidget *container, const QRect &place) {
        auto *button = new QPushButton(caption, container);
        button->setObjectName(QLatin1String(name));
        button->setFont(buttonFont());
        button->setGeometry(place);
        button->setAutoDefault(false);
        return button;
    };
    m_pushButton2 = makeButton("PushButton2", QStringLiteral("Add Image File(s)"), this, twips(120, 2750, 3840, 405));
    m_pushButton3 = makeButton("PushButton3", QStringLiteral("Add All File(s) In Folder"), this,
                               twips(4080, 2750, 3840, 405));
    m_pushButton4 = makeButton("PushButton4", QStringLiteral("Clear List"), this, twips(120, 3260, 3840, 405));
    m_pushButton5 = makeButton("PushButton5", QStringLiteral("Load Sample/Example Files"), this,
                               twips(4080, 3260, 3840, 405));

    m_frame1 = new QGroupBox(QStringLiteral("Color"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(twips(120, 3690, 7800, 820));
    m_combo1 = new QComboBox(m_frame1);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setGeometry(twips(240, 300, 7335, 345));
    m_combo1->setEditable(false);

    m_frame3 = new QGroupBox(QStringLiteral("Save Option"), this);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3->setGeometry(twips(120, 4580, 7800, 1815));
    m_option1 = new QRadioButton(QStringLiteral("Save results to this folder:"), m_frame3);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option1->setGeometry(twips(240, 270, 3615, 255));
    m_frame2 = new QGroupBox(m_frame3);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setGeometry(twips(480, 510, 6840, 820));
    m_text1 = new QLineEdit(m_frame2);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twips(240, 300, 5670, 345));
    m_pushButton7 = makeButton("PushButton7", QStringLiteral("..."), m_frame2, twips(6000, 300, 600, 345));
    m_option2 = new QRadioButton(QStringLiteral("Save results in folder of original file"), m_frame3);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option2->setGeometry(twips(240, 1410, 3615, 255));
    m_option1->setChecked(true);
    m_saveOptions = new QButtonGroup(this);
    m_saveOptions->addButton(m_option1);
    m_saveOptions->addButton(m_option2);

    m_pushButton8 = makeButton("PushButton8", QStringLiteral("Start Converting"), this, twips(120, 6510, 7800, 405));
    m_progressBar = new ProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setGeometry(twips(120, 7030, 7800, 405));
    m_progressBar->setText(QStringLiteral("Progress Bar"));

    for (QWidget *white : {static_cast<QWidget *>(m_frame1), static_cast<QWidget *>(m_frame2),
                           static_cast<QWidget *>(m_frame3), static_cast<QWidget *>(m_option1),
                           static_cast<QWidget *>(m_option2)})
        setBackground(white, Qt::white);

    const QList<QWidget *> tabOrder = {m_listView,   m_pushButton2, m_pushButton3, m_pushButton4, m_pushButton5,
                                       m_pushButton8, m_progressBar, m_frame3,      m_pushButton7, m_option1,
                                       m_option2,    m_frame2,      m_text1,       m_frame1,      m_combo1};
    QWidget *previous = nullptr;
    for (QWidget *widget : tabOrder) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue; // frames and the bar hold their place in the order but take no focus
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }

    // Pointer feedback: these places set the window pointer when the mouse moves over them.
    for (QWidget *watched : QList<QWidget *>{this, m_pushButton2, m_pushButton3, m_pushButton4, m_pushButton5,
                                             m_pushButton7, m_pushButton8, m_frame1, m_frame2, m_frame3,
                                             m_option1, m_option2}) {
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
        // A move over a button must not reach the window background behind it as well.
        if (watched != this)
            watched->setAttribute(Qt::WA_NoMousePropagation);
    }

    connect(m_pushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(m_pushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(m_pushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(m_pushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(m_pushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(m_pushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(m_option1, &QRadioButton::clicked, this, &Form1::Option_Click);
    connect(m_option2, &QRadioButton::clicked, this, &Form1::Option_Click);
    connect(m_text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(m_combo1, qOverload<int>(&QComboBox::currentIndexChanged), this, &Form1::Combo1_Click);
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
    m_listView->fileModel()->setHeaderText(QStringLiteral("Image File(s)"));
    m_listView->header()->resizeSection(0, qRound(7000 / 15.0));
    {
        const QSignalBlocker blocker(m_text1);
        m_text1->setText(Settings::ReadSetting(QLatin1String(Settings::Key::OutputFolder),
                                               Settings::Default::outputFolder()));
    }
    Text1_Change(); // the restore stores the text again, as a change by the user would
    // The option buttons may be restored with none selected.
    m_saveOptions->setExclusive(false);
    guard.run(Step::RestoreSaveIntoFolder, [&] {
        m_option1->setChecked(Settings::toTruth(Settings::ReadSetting(QLatin1String(Settings::Key::Option1),
                                                                      QLatin1String(Settings::Default::Option1))));
    });
    guard.run(Step::RestoreSaveBeside, [&] {
        const bool besideOriginals = Settings::toTruth(
            Settings::ReadSetting(QLatin1String(Settings::Key::Option2), QLatin1String(Settings::Default::Option2)));
        m_option2->setChecked(besideOriginals);
        // Selecting one option button clears the other, so a store that says both are
        // selected shows the second one alone.
        if (besideOriginals)
            m_option1->setChecked(false);
    });
    m_saveOptions->setExclusive(true);
    m_frame2->setEnabled(m_option1->isChecked());
    {
        // Filling the box selects nothing; the stored index is selected afterwards.
        const QSignalBlocker blocker(m_combo1);
        m_combo1->addItems(colourNames());
        m_combo1->setCurrentIndex(-1);
    }
    guard.run(Step::RestoreColour, [&] {
        const int index = Settings::toColourIndex(
            Settings::ReadSetting(QLatin1String(Settings::Key::Combo1), QString::number(Settings::Default::Combo1)));
        if (index == m_combo1->currentIndex())
            Combo1_Click();
        else
            m_combo1->setCurrentIndex(index);
    });
}

void Form1::showCentred()
{
    if (QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(available.center());
        move(frame.topLeft());
    }
    show();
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

void Form1::setMousePointer(int kind)
{
    m_pointer = kind;
    switch (kind) {
    case BusyPointer:
        setCursor(Qt::WaitCursor);
        break;
    case HandPointer:
        if (m_handLoaded)
            setCursor(m_handCursor);
        else
            setCursor(Qt::ArrowCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

bool Form1::isBusy() const
{
    return m_busy->isBusy() || m_pointer == BusyPointer;
}

void Form1::hoverFeedback(int kind)
{
    if (isBusy() || m_pointer == kind)
        return;
    setMousePointer(kind);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        const bool button = qobject_cast<QPushButton *>(watched) != nullptr;
        hoverFeedback(button ? HandPointer : DefaultPointer);
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    m_run->abandon();
    m_treeAdder->abandon();
    event->accept();
    emit windowClosed();
}

void Form1::PushButton2_Click()
{
    m_addFiles->chooseAndAdd();
}

void Form1::PushButton3_Click()
{
    m_addFolder->chooseAndAdd();
}

void Form1::PushButton4_Click()
{
    m_listView->ClearFileList();
}

void Form1::PushButton5_Click()
{
    SampleFiles::load(*m_listView->fileModel(), m_dialogs);
}

void Form1::PushButton7_Click()
{
    const QString folder = pickFolder(m_dialogs, QStringLiteral("Save images to this folder"), QString());
    if (folder.isEmpty())
        return;
    Settings::WriteSetting(QLatin1String(Settings::Key::LastFolderDot), folder);
    m_text1->setText(WithTrailingSlash(folder));
}

void Form1::PushButton8_Click()
{
    m_run->PushButton8_Click();
}

void Form1::Option_Click()
{
    Settings::WriteSetting(QLatin1String(Settings::Key::Option1), Settings::fromTruth(m_option1->isChecked()));
    Settings::WriteSetting(QLatin1String(Settings::Key::Option2), Settings::fromTruth(m_option2->isChecked()));
    m_frame2->setEnabled(m_option1->isChecked());
}

void Form1::Text1_Change()
{
    Settings::WriteSetting(QLatin1String(Settings::Key::OutputFolder), m_text1->text());
}

void Form1::Combo1_Click()
{
    Settings::WriteSetting(QLatin1String(Settings::Key::Combo1), QString::number(m_combo1->currentIndex()));
}
