/*
 * Checks how the main window starts: its fixed layout, its accessible names, how it paints, what
 * it restores from the settings store, how it reports bad input and how it handles pointer, busy
 * and home-page behaviour. Each test builds a Sandbox first, then a ScriptedDialogs that records
 * message boxes and opened addresses instead of showing them, then a Form1 given those dialogs,
 * and calls Form_Load before checking anything. The order matters: settings or files a test wants
 * the start-up to see are written after the sandbox exists and before Form_Load runs. Each `_data`
 * slot adds columns and rows that its test fetches with QFETCH.
 */
#include "core/appinfo.h"
#include "core/busystate.h"
#include "ui/form1.h"
#include "ui/progressbar.h"
#include "core/settings.h"
#include "services/filelist/filelistmodel.h"
#include "ui/filelistview.h"
#include "support/testhelpers.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"
#include "support/userpermissions.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <map>

using namespace TestHelpers;

namespace {

// Sends one move with no button held at local point (2, 2), so the move falls just inside the
// widget. sendEvent delivers it at once, so whatever the form does on a move has already happened
// when this returns.
void moveOver(QWidget *widget)
{
    // The global position is mapped from the same local point, so a handler that reads either
    // position sees the same place.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// QtTest runs each private slot as a test, in declaration order. A slot named with `_data`
// supplies rows to the slot of the same name without the suffix.
class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void controls();
    void accessibleNames_data();
    void accessibleNames();
    void whiteFrames_data();
    void whiteFrames();
    void firstStartOnEmptyStore();
    void restoresStoredChoices_data();
    void restoresStoredChoices();
    void defaultOutputFolder_data();
    void defaultOutputFolder();
    void brokenHandPointer();
    void unreadableSettingsAreSaidOnce();
    void badStoredValuesAreReported_data();
    void badStoredValuesAreReported();
    void pointerFeedback();
    void clearListButton();
    void skin();
    void unreadableSkin();
    void homePage();
};

// Pins the designed layout: the fixed window, each button's caption, place and font, the frames,
// the list header, the colour entries, the tolerance and check boxes, the palette and the tab
// order.
void TestForm1::controls()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();

    QCOMPARE(form.size(), QSize(538, 528));
    // Equal minimum and maximum sizes keep the window at exactly 538 × 528, so the absolute
    // geometries checked below hold.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.windowTitle(), QStringLiteral("Vitrello"));
    QVERIFY(!form.windowIcon().isNull());
    QVERIFY(QFile::exists(QStringLiteral(":/icons/vitrello.png")));

    struct Expected
    {
        const char *name;
        QString caption;
        QRect place;
    };
    const QList<Expected> buttons = {
        {"PushButton2", QStringLiteral("Add Image File(s)"), QRect(8, 183, 256, 27)},
        {"PushButton3", QStringLiteral("Add All File(s) In Folder"), QRect(272, 183, 256, 27)},
        {"PushButton4", QStringLiteral("Clear List"), QRect(8, 217, 256, 27)},
        {"PushButton5", QStringLiteral("Load Sample/Example Files"), QRect(272, 217, 256, 27)},
        {"PushButton7", QStringLiteral("..."), QRect(400, 6, 40, 23)},
        {"PushButton8", QStringLiteral("Start Converting"), QRect(8, 458, 520, 27)},
    };
    for (const Expected &expected : buttons) {
        // control<T> looks a child up by object name, so each row's name must match the designed
        // object name exactly.
        auto *button = control<QPushButton>(form, expected.name);
        QCOMPARE(button->text(), expected.caption);
        QCOMPARE(button->geometry(), expected.place);
        QVERIFY(button->font().bold());
        QCOMPARE(button->font().pointSizeF(), 11.25);
    }
    QCOMPARE(control<QWidget>(form, "ListView1")->geometry(), QRect(8, 8, 520, 169));
    QCOMPARE(control<QWidget>(form, "ProgressBar1")->geometry(), QRect(8, 493, 520, 27));
    QCOMPARE(control<QGroupBox>(form, "Frame1")->title(), QStringLiteral("Color"));
    QCOMPARE(control<QGroupBox>(form, "Frame3")->title(), QStringLiteral("Save Option"));
    QCOMPARE(control<QGroupBox>(form, "Frame2")->title(), QString());
    QCOMPARE(control<QRadioButton>(form, "Option1")->text(), QStringLiteral("Save results to this folder:"));
    QCOMPARE(control<QRadioButton>(form, "Option2")->text(),
             QStringLiteral("Save results in folder of original file"));
    QCOMPARE(control<ProgressBar>(form, "ProgressBar1")->text(), QStringLiteral("Progress Bar"));
    // "Keep folder structure" under the output folder, in its frame, so that it is off with it.
    auto *keepFolders = control<QCheckBox>(form, "Check1");
    QCOMPARE(keepFolders->text(), QStringLiteral("Keep folder structure"));
    QCOMPARE(keepFolders->parentWidget(), control<QGroupBox>(form, "Frame2"));
    // The geometry is in the parent's coordinates, so the parent's own rect(), which starts at (0,
    // 0), is the right area to test against.
    QVERIFY(keepFolders->parentWidget()->rect().contains(keepFolders->geometry()));
    // The box must start below the folder box's bottom edge, so the two never overlap.
    QVERIFY(keepFolders->geometry().top() > control<QLineEdit>(form, "Text1")->geometry().bottom());
    QVERIFY(!keepFolders->isChecked());
    QVERIFY(form.font().bold());
    QCOMPARE(form.font().pointSizeF(), 9.0);

    auto *list = control<FileListView>(form, "ListView1");
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Image File(s)"));
    // The single column is fixed at 467 pixels inside the 520-pixel-wide list.
    QCOMPARE(list->header()->sectionSize(0), 467);
    QVERIFY(list->toolTip().startsWith(QLatin1String("Drag and drop files here. Double-click item to remove it.")));

    auto *combo = control<QComboBox>(form, "Combo1");
    QStringList colours;
    for (int i = 0; i < combo->count(); ++i)
        colours << combo->itemText(i);
    // Entries count from 0, so Black is 0, Magenta 7, White 15, Yellow 16, Custom… 17 and the
    // automatic entry 18. The stored indexes in the later tests map to these colours, and a stored
    // 18 is reported as out of range.
    QCOMPARE(colours, (QStringList{"Black", "Blue", "Brown", "Cyan", "Gold", "Green", "Grey", "Magenta", "Navy",
                                   "Orange", "Pink", "Purple", "Red", "Silver", "Violet", "White", "Yellow",
                                   "Custom…", "Automatic (from the border)"}));

    // The colour box keeps its left and top and makes room for the tolerance in its frame.
    QCOMPARE(combo->geometry(), QRect(16, 20, 289, 23));
    auto *tolerance = control<QSpinBox>(form, "Spin1");
    auto *toleranceLabel = control<QLabel>(form, "Label1");
    QCOMPARE(toleranceLabel->text(), QStringLiteral("Tolerance:"));
    QCOMPARE(toleranceLabel->buddy(), tolerance);
    // The label and the spin box go through the same checks: both must sit in the colour frame,
    // inside its bounds, and clear of the colour box.
    for (QWidget *added : {static_cast<QWidget *>(toleranceLabel), static_cast<QWidget *>(tolerance)}) {
        QCOMPARE(added->parentWidget(), control<QGroupBox>(form, "Frame1"));
        QVERIFY(added->parentWidget()->rect().contains(added->geometry()));
        QVERIFY(!added->geometry().intersects(combo->geometry()));
    }
    // Beyond that, the label must not cover its own spin box.
    QVERIFY(!toleranceLabel->geometry().intersects(tolerance->geometry()));
    QCOMPARE(tolerance->minimum(), 0);
    QCOMPARE(tolerance->maximum(), 100);
    QCOMPARE(tolerance->suffix(), QStringLiteral(" %"));
    QCOMPARE(tolerance->value(), 0);

    // How the colour is taken out: check boxes in the colour's frame, under the colour box and
    // the tolerance, off at a first start.
    const QList<QPair<const char *, QString>> switches = {
        {"Check2", QStringLiteral("Only the background")},
        {"Check3", QStringLiteral("Soft edges")},
        {"Check4", QStringLiteral("Trim")},
    };
    // Starts as a null rectangle, which intersects nothing. It then grows to the bounding
    // rectangle of every box checked so far, so each new box must stay clear of all the boxes
    // above it.
    QRect taken;
    for (const auto &[name, text] : switches) {
        auto *box = control<QCheckBox>(form, name);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->parentWidget(), control<QGroupBox>(form, "Frame1"));
        QVERIFY(box->parentWidget()->rect().contains(box->geometry()));
        QVERIFY(box->geometry().top() > combo->geometry().bottom());
        QVERIFY(box->geometry().top() > tolerance->geometry().bottom());
        // Because the union is a bounding box, this check is stricter than comparing pairs of
        // boxes, and it only passes because the boxes are laid out one below another.
        QVERIFY(!box->geometry().intersects(taken));
        QVERIFY(box->sizeHint().width() <= box->width()); // the whole text shows
        taken |= box->geometry();
        QVERIFY(!box->isChecked());
    }

    // White frames and option buttons on a button-face window.
    QCOMPARE(control<QGroupBox>(form, "Frame3")->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(control<QRadioButton>(form, "Option1")->palette().color(QPalette::Window), QColor(Qt::white));
    // The form's window colour must equal its button colour, while the frames and option buttons
    // are white.
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

    // Tab order among the controls that take the focus (the spin box's own text field, a part
    // that Qt names "qt_…", is the box itself).
    QStringList order;
    // The walk starts at the list and follows the focus chain around once. The chain is circular,
    // so the loop stops when it reaches the list again.
    QWidget *widget = list;
    do {
        // Only widgets that take focus from Tab are recorded, and Qt's internal children are
        // skipped, so that the order lists the designed controls alone.
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().startsWith(QLatin1String("qt_")))
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != list);
    QCOMPARE(order, (QStringList{"ListView1", "PushButton2", "PushButton3", "PushButton4", "PushButton5",
                                 "PushButton8", "PushButton7", "Option1", "Option2", "Text1", "Check1", "Combo1",
                                 "Spin1", "Check2", "Check3", "Check4"}));
}

// Names only the four controls without a visible caption of their own. Each row gives an object
// name and the accessible name expected for it.
void TestForm1::accessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("list") << "ListView1" << "Image files";
    QTest::newRow("colour box") << "Combo1" << "Color to make transparent";
    QTest::newRow("tolerance box") << "Spin1" << "Tolerance";
    QTest::newRow("output folder box") << "Text1" << "Output folder";
}

// What a screen reader reads out for the boxes that have no caption of their own.
void TestForm1::accessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();

    // The call is qualified because the fetched QString named `control` hides the helper function
    // in this scope.
    auto *widget = TestHelpers::control<QWidget>(form, qPrintable(control));
    QCOMPARE(widget->accessibleName(), name);
    // Asks Qt's accessibility layer for the interface a screen reader would use, not just the
    // widget property.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    // For every control except the combo box, the name the screen reader reports must equal the
    // accessible name.
    if (!qobject_cast<QComboBox *>(widget)) {
        QCOMPARE(accessible->text(QAccessible::Name), name);
        return;
    }
    // Qt on Linux names a drop-down list by its entry, and its frame's caption labels it.
    QStringList labels;
    // relations() returns pairs of an interface and a relation flag. Only the labels are gathered,
    // and the single one expected is the frame caption.
    for (const auto &[label, relation] : accessible->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    QCOMPARE(labels, QStringList{QStringLiteral("Color")});
}

void TestForm1::whiteFrames_data()
{
    QTest::addColumn<QString>("style");
    // Adds one row per style this Qt build offers, so the set of rows differs from machine to
    // machine.
    for (const QString &style : QStyleFactory::keys())
        QTest::newRow(qPrintable(style)) << style;
}

// Each frame, with the option buttons in it, shows one clean white from edge to edge whatever
// the style; only its outline, its captions and the boxes in it differ. The window around
// shows the button face.
void TestForm1::whiteFrames()
{
    QFETCH(QString, style);
    const QString before = QApplication::style()->name();
    QApplication::setStyle(style);
    // Puts the earlier style back when the scope ends, including when a failed check returns
    // early, so that later rows and tests start with the style they expect.
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    // Renders the form into an image without showing it on screen. All pixel checks below read
    // from this one picture.
    const QImage picture = form.grab().toImage();

    for (const char *name : {"Frame1", "Frame2", "Frame3"}) {
        auto *frame = control<QGroupBox>(form, name);
        // The frame's area is taken in form coordinates, because the picture is the whole form.
        QRegion area(QRect(frame->mapTo(&form, QPoint(0, 0)), frame->size()));
        // findChildren searches all levels of children. Any combo, spin, line-edit or push button
        // has its rectangle cut out, since those controls are not meant to be white.
        for (QWidget *box : frame->findChildren<QWidget *>()) {
            if (qobject_cast<QComboBox *>(box) || qobject_cast<QAbstractSpinBox *>(box)
                || qobject_cast<QLineEdit *>(box) || qobject_cast<QPushButton *>(box))
                area -= QRect(box->mapTo(&form, QPoint(0, 0)), box->size());
        }
        // A shade over the frame or a patch behind a button shows as a light colour that many
        // pixels share; the edges of letters are light colours of a few pixels each.
        std::map<QRgb, int> lightColours;
        int pixels = 0;
        for (const QRect &rect : area) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QColor colour = picture.pixelColor(x, y);
                    ++pixels;
                    // A pixel counts as light only when every channel is at least 200. Outlines
                    // and text are darker and are ignored.
                    if (qMin(qMin(colour.red(), colour.green()), colour.blue()) >= 200)
                        ++lightColours[colour.rgb()];
                }
            }
        }
        // Pure white must cover more than three quarters of the area. Integer arithmetic is used,
        // so with 10000 pixels more than 7500 must be white.
        QVERIFY2(lightColours[qRgb(255, 255, 255)] > pixels * 3 / 4, name);
        for (const auto &[rgb, count] : lightColours) {
            // Any other light colour must stay under one percent of the area. With 10000 pixels
            // that is fewer than 100 pixels of that colour, which still leaves room for the soft
            // edges of letters.
            if (rgb != qRgb(255, 255, 255))
                QVERIFY2(count < pixels / 100, qPrintable(QStringLiteral("%1 shows %2 in %3 of %4 pixels")
                                                              .arg(QLatin1String(name), QColor(rgb).name())
                                                              .arg(count)
                                                              .arg(pixels)));
        }
    }
    const QColor buttonFace = form.palette().color(QPalette::Button);
    // Each point falls in a margin or gap of the layout from controls(). For example, (268, 197)
    // lies between PushButton2, which ends at x 263, and PushButton3, which starts at x 272.
    for (const QPoint point : {QPoint(4, 4), QPoint(268, 197), QPoint(533, 300), QPoint(4, 430)})
        QCOMPARE(picture.pixelColor(point), buttonFace);
}

// With no stored settings at all, the start-up shows no dialog, selects the first save option with
// its folder frame enabled, and puts the desktop folder and White in place.
void TestForm1::firstStartOnEmptyStore()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();

    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(control<QRadioButton>(form, "Option1")->isChecked());
    QVERIFY(!control<QRadioButton>(form, "Option2")->isChecked());
    QVERIFY(control<QGroupBox>(form, "Frame2")->isEnabled());
    // The folder always ends in a separator.
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), sandbox.desktopFolder() + QLatin1Char('/'));
    QCOMPARE(control<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("White"));

    // The restore writes the output folder and the colour back; the options wait for a click.
    QCOMPARE(stored(Settings::Key::OutputFolder), sandbox.desktopFolder() + QLatin1Char('/'));
    // White's index is 15 in the colour list, so the restore stores the index as text.
    QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("15"));
    // stored() returns "<absent>" for a key the store does not hold.
    QCOMPARE(stored(Settings::Key::Option1), QStringLiteral("<absent>"));
    QCOMPARE(stored(Settings::Key::Option2), QStringLiteral("<absent>"));
    QCOMPARE(stored(Settings::Key::LastFolderDot), QStringLiteral("<absent>"));
    // A fresh store stays as it was before tolerance and custom colours existed.
    QCOMPARE(stored(Settings::Key::Tolerance), QStringLiteral("<absent>"));
    QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("<absent>"));
    for (const char *key : {Settings::Key::AutomaticColor, Settings::Key::BackgroundOnly, Settings::Key::SoftEdges,
                            Settings::Key::Trim})
        QCOMPARE(stored(key), QStringLiteral("<absent>"));
}

// Each row gives the stored text for both options, the folder and the colour index, followed by
// the option selections and the colour name that should result.
void TestForm1::restoresStoredChoices_data()
{
    QTest::addColumn<QString>("option1");
    QTest::addColumn<QString>("option2");
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<bool>("option1Selected");
    QTest::addColumn<bool>("option2Selected");
    QTest::addColumn<QString>("colour");

    QTest::newRow("save beside the originals") << "False" << "True" << "/srv/out/" << "16" << false << true
                                               << "Yellow";
    // "0" and "1" are accepted as truth values, and an empty folder is kept as it is.
    QTest::newRow("numbers for options") << "0" << "1" << "" << "7" << false << true << "Magenta";
    // Index -1 selects no entry, so the shown text is empty. "/x" gains no trailing separator.
    QTest::newRow("no colour") << "True" << "False" << "/x" << "-1" << true << false << "";
    // Selecting one option button clears the other: the one restored last stays.
    QTest::newRow("both options") << "True" << "True" << "/x/" << "0" << false << true << "Black";
    // With neither option selected, the folder frame is disabled too, since its enabled state
    // follows Option1.
    QTest::newRow("neither option") << "False" << "False" << "/x/" << "0" << false << false << "Black";
}

void TestForm1::restoresStoredChoices()
{
    QFETCH(QString, option1);
    QFETCH(QString, option2);
    QFETCH(QString, outputFolder);
    QFETCH(QString, combo);
    QFETCH(bool, option1Selected);
    QFETCH(bool, option2Selected);
    QFETCH(QString, colour);

    Sandbox sandbox;
    // Settings are written after the sandbox exists and before the form is built, so that
    // Form_Load reads them.
    Settings::WriteSetting(QLatin1String(Settings::Key::Option1), option1);
    Settings::WriteSetting(QLatin1String(Settings::Key::Option2), option2);
    Settings::WriteSetting(QLatin1String(Settings::Key::OutputFolder), outputFolder);
    Settings::WriteSetting(QLatin1String(Settings::Key::Combo1), combo);

    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();

    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(control<QRadioButton>(form, "Option1")->isChecked(), option1Selected);
    QCOMPARE(control<QRadioButton>(form, "Option2")->isChecked(), option2Selected);
    QCOMPARE(control<QGroupBox>(form, "Frame2")->isEnabled(), option1Selected);
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), outputFolder); // an empty folder stays empty
    QCOMPARE(control<QComboBox>(form, "Combo1")->currentText(), colour);
    // A valid index is written back unchanged, including -1.
    QCOMPARE(stored(Settings::Key::Combo1), combo);
    QCOMPARE(stored(Settings::Key::OutputFolder), outputFolder);
    // The restore writes no option back: the store keeps what it said.
    QCOMPARE(stored(Settings::Key::Option1), option1);
    QCOMPARE(stored(Settings::Key::Option2), option2);
}

void TestForm1::defaultOutputFolder_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<QString>("expected"); // within the sandbox's home

    // The default output folder is tried in this order: the desktop, then Pictures, then home
    // itself. The expected path is relative to the sandbox.
    QTest::newRow("desktop") << true << true << "home/Desktop/";
    QTest::newRow("no desktop, pictures") << false << true << "home/Pictures/";
    QTest::newRow("neither") << false << false << "home/";
}

// Many systems have no desktop folder: the first run must still find an output folder that
// exists, and a stored folder is never replaced, even when it has gone.
void TestForm1::defaultOutputFolder()
{
    QFETCH(bool, desktop);
    QFETCH(bool, pictures);
    QFETCH(QString, expected);

    Sandbox sandbox;
    // The sandbox starts with a desktop folder, so it is removed for the rows that must do without
    // it.
    if (!desktop)
        QVERIFY(QDir(sandbox.desktopFolder()).removeRecursively());
    if (pictures)
        sandbox.makeFolder(QStringLiteral("home/Pictures"));
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        QCOMPARE(control<QLineEdit>(form, "Text1")->text(), sandbox.path(expected));
        QCOMPARE(stored(Settings::Key::OutputFolder), sandbox.path(expected));
        QVERIFY(dialogs.calls.isEmpty());
    }

    // The stored folder does not exist. The second start must show it unchanged rather than fall
    // back to a default.
    Settings::WriteSetting(QLatin1String(Settings::Key::OutputFolder), sandbox.path(QStringLiteral("gone/")));
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    QCOMPARE(control<QLineEdit>(form, "Text1")->text(), sandbox.path(QStringLiteral("gone/")));
}

// A pointer file that is there but cannot be used is reported at its step; the window starts
// all the same, with the usual pointer over the buttons.
void TestForm1::brokenHandPointer()
{
    Sandbox sandbox;
    // The pointer file exists but holds plain text, so it cannot be loaded as a pointer picture.
    sandbox.writeFile(QStringLiteral("app/HAND-M.CUR"), QByteArray("This text stands where the pointer picture should be."));
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();

    // Exactly one report is raised, and it names the file.
    QCOMPARE(dialogs.calls.size(), 1);
    const ScriptedDialogs::Call report = dialogs.calls.first();
    QCOMPARE(report.title, QStringLiteral("Application Error"));
    QVERIFY2(report.text.contains(QStringLiteral("HAND-M.CUR")), qPrintable(report.text));
    // The end of the text must name Form_Load and the step that failed. The first line holds the
    // error description.
    QVERIFY2(report.text.contains(QStringLiteral("\r\nin Glassmere2021/08/31.Form1.Form_Load at line 106\r\r")),
             qPrintable(report.text));
    // The pointer is not loaded, yet the later steps still ran, as the colour selection shows.
    QVERIFY(!form.handCursorLoaded());
    QCOMPARE(control<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("White"));
}

// A settings file that cannot be understood is said once, in a box that names it, however
// many settings the start-up reads; the window starts all the same.
void TestForm1::unreadableSettingsAreSaidOnce()
{
    Sandbox sandbox;
    // The section header has no closing bracket, so the settings file cannot be parsed.
    sandbox.writeFile(QStringLiteral("config/Kestrova.conf"), "[Vitrello\nCombo1=3\n");
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();

    QCOMPARE(dialogs.calls.size(), 1);
    const ScriptedDialogs::Call warning = dialogs.calls.first();
    // This box uses the application title, unlike the "Application Error" reports.
    QCOMPARE(warning.title, AppInfo::applicationTitle());
    QVERIFY2(warning.text.contains(QStringLiteral("cannot be read from ") + sandbox.settingsFile()),
             qPrintable(warning.text));
    // A colour is still selected even though nothing could be read from the store.
    QVERIFY(control<QComboBox>(form, "Combo1")->currentIndex() >= 0);
}

void TestForm1::badStoredValuesAreReported_data()
{
    // Each entry is split at its first '=' into a key and a value, which lets a value contain '='
    // itself.
    QTest::addColumn<QStringList>("stored"); // "key=value"
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("colour"); // the colour shown afterwards; empty: none selected
    QTest::newRow("Option1 not a truth value") << QStringList{"Option1=maybe"} << 138 << "White";
    QTest::newRow("Option2 not a truth value") << QStringList{"Option2=yes please"} << 140 << "White";
    // 18 is the automatic entry, but as a stored index it is still rejected.
    QTest::newRow("Combo1 out of range") << QStringList{"Combo1=18"} << 182 << "";
    QTest::newRow("Combo1 not a number") << QStringList{"Combo1=White"} << 182 << "";
    // Index 17 is Custom…, which needs a valid custom colour to be stored.
    QTest::newRow("Combo1 custom without a custom colour") << QStringList{"Combo1=17"} << 182 << "";
    QTest::newRow("Combo1 custom with a malformed custom colour")
        << QStringList{"Combo1=17", "Custom Color=#3a7bd"} << 182 << "";
    // The named colour stands; the malformed custom colour is reported all the same.
    QTest::newRow("Custom Color malformed") << QStringList{"Combo1=7", "Custom Color=blue"} << 182 << "Magenta";
    QTest::newRow("Tolerance above 100") << QStringList{"Tolerance=101"} << 184 << "White";
    QTest::newRow("Tolerance negative") << QStringList{"Tolerance=-1"} << 184 << "White";
    // Only whole numbers from 0 to 100 are accepted.
    QTest::newRow("Tolerance not a whole number") << QStringList{"Tolerance=5.5"} << 184 << "White";
    QTest::newRow("Keep Folder Structure not a truth value") << QStringList{"Keep Folder Structure=often"} << 186
                                                             << "White";
    // The colour box keeps the stored colour; the automatic entry would need a truth value.
    QTest::newRow("Automatic Color not a truth value") << QStringList{"Combo1=7", "Automatic Color=auto"} << 188
                                                       << "Magenta";
    QTest::newRow("Background Only not a truth value") << QStringList{"Background Only=yes"} << 190 << "White";
    QTest::newRow("Soft Edges not a truth value") << QStringList{"Soft Edges=soft"} << 192 << "White";
    QTest::newRow("Trim not a truth value") << QStringList{"Trim=1px"} << 194 << "White";
}

void TestForm1::badStoredValuesAreReported()
{
    QFETCH(QStringList, stored);
    QFETCH(int, line);
    QFETCH(QString, colour);

    Sandbox sandbox;
    for (const QString &setting : stored)
        Settings::WriteSetting(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    // The window must still open after a failed step.
    form.showCentred();

    // Each row raises exactly one report, a warning, and names the step its setting belongs to.
    QCOMPARE(dialogs.calls.size(), 1);
    const ScriptedDialogs::Call report = dialogs.calls.first();
    QCOMPARE(report.title, QStringLiteral("Application Error"));
    QCOMPARE(report.icon, Dialogs::Icon::Warning);
    QVERIFY2(report.text.contains(QStringLiteral("\r\nin Glassmere2021/08/31.Form1.Form_Load at line %1\r\r")
                                      .arg(line)),
             qPrintable(report.text));

    // The later steps still ran and the window shows; the failing control keeps its design state.
    QVERIFY(form.isVisible());
    auto *combo = control<QComboBox>(form, "Combo1");
    QCOMPARE(combo->count(), 19);
    QCOMPARE(combo->currentText(), colour);
    if (colour.isEmpty()) {
        // The empty-colour rows all list Combo1 first, so the store must still hold that row's raw
        // value. For example, the "Combo1=White" row keeps "White".
        QCOMPARE(combo->currentIndex(), -1);
        // Nothing was selected, nothing written.
        QCOMPARE(TestHelpers::stored(Settings::Key::Combo1), stored.first().section(QLatin1Char('='), 1));
    }
    // Every other control keeps its first-start state: tolerance 0, Option1 selected with its
    // frame enabled, and all check boxes off.
    QCOMPARE(control<QSpinBox>(form, "Spin1")->value(), 0);
    QVERIFY(control<QRadioButton>(form, "Option1")->isChecked());
    QVERIFY(!control<QRadioButton>(form, "Option2")->isChecked());
    QVERIFY(control<QGroupBox>(form, "Frame2")->isEnabled());
    QVERIFY(!control<QCheckBox>(form, "Check1")->isChecked());
    for (const char *name : {"Check2", "Check3", "Check4"})
        QVERIFY(!control<QCheckBox>(form, name)->isChecked());
}

void TestForm1::pointerFeedback()
{
    // Runs once without the pointer file and once with a real one copied from the source folder
    // given by the environment variable. Moving over a button gives 99 either way, but the cursor
    // shape is a bitmap only when the file loaded.
    for (const bool withHand : {false, true}) {
        Sandbox sandbox;
        if (withHand) {
            QFile::copy(QString::fromLocal8Bit(qgetenv("VITRELLO_SOURCE_DIR")) + "/resources/appfiles/HAND-M.CUR",
                        sandbox.applicationFolder() + "/HAND-M.CUR");
        }
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        QCOMPARE(form.handCursorLoaded(), withHand);
        form.show();

        moveOver(control<QPushButton>(form, "PushButton3"));
        // Over a button the form reports 99. Over the frames, the option button and the list it
        // reports 0.
        QCOMPARE(form.mousePointer(), 99);
        QCOMPARE(form.cursor().shape(), withHand ? Qt::BitmapCursor : Qt::ArrowCursor);
        moveOver(control<QGroupBox>(form, "Frame1"));
        QCOMPARE(form.mousePointer(), 0);
        moveOver(control<QPushButton>(form, "PushButton7"));
        QCOMPARE(form.mousePointer(), 99);
        moveOver(control<QRadioButton>(form, "Option2"));
        QCOMPARE(form.mousePointer(), 0);
        moveOver(control<QPushButton>(form, "PushButton8"));
        moveOver(control<QWidget>(form, "ListView1")->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport")));
        // Both a synthetic move over the viewport and the list's own mouseMovedOver signal are
        // used. Afterwards the value must be 0.
        emit control<FileListView>(form, "ListView1")->mouseMovedOver();
        QCOMPARE(form.mousePointer(), 0);
        // The colour box, the folder box and the bar leave the pointer alone, also the hand
        // pointer that a button has just set.
        moveOver(control<QPushButton>(form, "PushButton5"));
        QCOMPARE(form.mousePointer(), 99);
        // Moving over any of these three leaves the 99 that PushButton5 just set.
        for (const char *name : {"Combo1", "Text1", "ProgressBar1"}) {
            moveOver(control<QWidget>(form, name));
            QVERIFY2(form.mousePointer() == 99, name);
        }

        // While busy nothing changes the pointer.
        form.busyState().begin();
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        moveOver(control<QPushButton>(form, "PushButton2"));
        moveOver(&form);
        QCOMPARE(form.mousePointer(), 11);
        form.busyState().end();
        // After end(), the move over the form comes last and sets 0.
        moveOver(control<QPushButton>(form, "PushButton2"));
        moveOver(&form);
        QCOMPARE(form.mousePointer(), 0);
    }
}

// "Clear List" empties the list, unless a long command keeps the program busy.
void TestForm1::clearListButton()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    auto *list = control<FileListView>(form, "ListView1");
    // Two entries are added directly to the model, so the click has something to clear.
    list->fileModel()->append(QStringList{"/a.png", "/b.png"});
    auto *clear = control<QPushButton>(form, "PushButton4");
    form.busyState().begin();
    // The click is ignored while busy, so both entries stay.
    clear->click();
    QCOMPARE(list->fileModel()->count(), 2);
    form.busyState().end();
    clear->click();
    QCOMPARE(list->fileModel()->count(), 0);
    // Clearing an already empty list keeps the count at 0 and raises no dialog.
    clear->click();
    QCOMPARE(list->fileModel()->count(), 0);
    QVERIFY(dialogs.calls.isEmpty());
}

void TestForm1::skin()
{
    // Runs without a skin file and with one. With a skin, the frames and option buttons take the
    // button colour instead of white, and the style sheet carries the skin's text.
    for (const bool withSkin : {false, true}) {
        Sandbox sandbox;
        if (withSkin)
            sandbox.writeFile(QStringLiteral("app/x/o.cjs"), "QPushButton { color: rgb(1, 2, 3); }");
        // A folder of that name is no skin.
        else
            sandbox.makeFolder(QStringLiteral("app/x/o.cjs"));
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        QVERIFY(dialogs.calls.isEmpty());
        const QColor expected = withSkin ? form.palette().color(QPalette::Button) : QColor(Qt::white);
        QCOMPARE(control<QGroupBox>(form, "Frame1")->palette().color(QPalette::Window), expected);
        QCOMPARE(control<QRadioButton>(form, "Option2")->palette().color(QPalette::Window), expected);
        QCOMPARE(form.styleSheet().contains(QLatin1String("rgb(1, 2, 3)")), withSkin);
    }
}

// A skin file that cannot be read is reported at its step, naming the file, and the start-up
// goes on without the skin.
void TestForm1::unreadableSkin()
{
    Sandbox sandbox;
    const QString skin = sandbox.writeFile(QStringLiteral("app/x/o.cjs"), "QPushButton { color: rgb(1, 2, 3); }");
    // Leaving only the owner's write permission makes the file unreadable to the owner.
    QVERIFY(QFile::setPermissions(skin, QFileDevice::WriteOwner));
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    {
        // The permissions apply only inside this block, which holds Form_Load alone. When apply()
        // fails, the test is skipped instead of failing.
        UserPermissions permissions;
        if (!permissions.apply())
            QSKIP("Running as root, and root's override of file permissions cannot be given up.");
        form.Form_Load();
    }

    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls.first().title, QStringLiteral("Application Error"));
    const QString report = dialogs.calls.first().text;
    // The description is the part before the first CRLF. It must contain both the file path and
    // the system's reason.
    const QString description = report.section(QLatin1String("\r\n"), 0, 0);
    QVERIFY2(description.contains(skin) && description.contains(QLatin1String("Permission denied")),
             qPrintable(report));
    // The report must point at Form_Load and the skin step.
    QVERIFY2(report.contains(QLatin1String("\r\nin Glassmere2021/08/31.Form1.Form_Load at line 100\r\r")),
             qPrintable(report));
    // The skin is not applied, and the later steps still set the title and the colour list.
    QVERIFY(!form.styleSheet().contains(QLatin1String("rgb(1, 2, 3)")));
    QCOMPARE(form.windowTitle(), AppInfo::productName());
    QCOMPARE(control<QComboBox>(form, "Combo1")->count(), 19);
    QCOMPARE(control<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("White"));
}

void TestForm1::homePage()
{
    // The home address is process-wide, so it is set before the loop and cleared again after it.
    AppInfo::setHomePage(QStringLiteral("https://vitrello.example/"));
    for (const int draw : {7, 8}) {
        Sandbox sandbox;
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        // Replaces the random draw, so each start sees a known value. A draw of 7 opens the home
        // page once, and a draw of 8 opens nothing.
        form.setRandomDraw([draw] { return draw; });
        form.Form_Load();
        QCOMPARE(dialogs.openedUrls.size(), draw == 7 ? 1 : 0);
        if (draw == 7)
            QCOMPARE(dialogs.openedUrls.first(), QUrl(QStringLiteral("https://vitrello.example/")));
        // Opening the page does not stop the rest of the start-up.
        QCOMPARE(control<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("White"));
    }
    // Without an address the draw of 7 opens nothing.
    AppInfo::setHomePage(QString());
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    // With an empty address, even a draw of 7 opens nothing.
    form.setRandomDraw([] { return 7; });
    form.Form_Load();
    QVERIFY(dialogs.openedUrls.isEmpty());
}

// Creates the application object and runs the test slots. Including the moc output is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
