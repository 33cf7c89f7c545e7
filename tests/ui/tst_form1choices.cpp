/*
 * Tests Form1's choice controls by building a window over a Sandbox and a ScriptedDialogs, calling
 * Form_Load, then driving each control with mouse, key or wheel events or direct setters and
 * reading the result back through stored(). stored() gives "<absent>" for a key never written,
 * which lets tests tell a default from a stored "False". Tests of restoring open nested scopes so
 * each window is destroyed before the next Form_Load reads what it stored. ScriptedDialogs
 * supplies queued answers for the folder and colour dialogs and records every call, so an empty
 * calls list shows that no dialog was opened.
 */
#include "ui/form1.h"
#include "core/colourtable.h"
#include "core/settings.h"
#include "support/testhelpers.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMetaEnum>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>

using namespace TestHelpers;

// The window's choices: the colour box, the two save options, the output-folder box and its
// "..." button. Every change is stored at once.
class TestForm1Choices : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these private slots in the order declared, and a slot ending in _data supplies
    // the rows for the test of the same name without that suffix.
    void saveOptions();
    void outputFolderIsStoredAtEveryKeystroke();
    void colourIndexIsStored();
    void toleranceIsStoredAndRestored();
    void keepFolderStructureIsStoredAndRestored();
    void switchesAreStoredAndRestored_data();
    void switchesAreStoredAndRestored();
    void automaticColourIsStoredAndRestored();
    void olderSettingsFile();
    void customColour();
    void noChooserByAccident_data();
    void noChooserByAccident();
    void customChosenInTheList_data();
    void customChosenInTheList();
    void swatches();
    void browse_data();
    void browse();
};

// Option1 is the starting choice; switching writes both Option1 and Option2 as "True"/"False" text
// and turns the output-folder controls on or off with it.
void TestForm1Choices::saveOptions()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    form.show();
    auto *option1 = control<QRadioButton>(form, "Option1");
    auto *option2 = control<QRadioButton>(form, "Option2");
    QVERIFY(option1->isChecked());
    QVERIFY(control<QGroupBox>(form, "Frame2")->isEnabled());

    // Checking Option2 rewrites Option1 as well, and disables Frame2, the folder box Text1 and its
    // "..." button PushButton7.
    QTest::mouseClick(option2, Qt::LeftButton);
    QVERIFY(option2->isChecked());
    QVERIFY(!option1->isChecked());
    QCOMPARE(stored(Settings::Key::Option1), QStringLiteral("False"));
    QCOMPARE(stored(Settings::Key::Option2), QStringLiteral("True"));
    QVERIFY(!control<QGroupBox>(form, "Frame2")->isEnabled());
    QVERIFY(!control<QLineEdit>(form, "Text1")->isEnabled());
    QVERIFY(!control<QPushButton>(form, "PushButton7")->isEnabled());

    // Going back restores the stored pair and re-enables the folder box and its button, with no
    // dialog opened on the way.
    QTest::mouseClick(option1, Qt::LeftButton);
    QCOMPARE(stored(Settings::Key::Option1), QStringLiteral("True"));
    QCOMPARE(stored(Settings::Key::Option2), QStringLiteral("False"));
    QVERIFY(control<QLineEdit>(form, "Text1")->isEnabled());
    QVERIFY(control<QPushButton>(form, "PushButton7")->isEnabled());
    QVERIFY(dialogs.calls.isEmpty());
}

// The folder typed need not exist: nothing checks it while typing, and every edit overwrites the
// stored value.
void TestForm1Choices::outputFolderIsStoredAtEveryKeystroke()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    auto *text1 = control<QLineEdit>(form, "Text1");
    // Clearing is itself an edit, so the stored folder becomes the empty string before any key is
    // typed.
    text1->clear();
    QCOMPARE(stored(Settings::Key::OutputFolder), QString());
    const QString typed = QStringLiteral("/no such/folder");
    for (int i = 0; i < typed.size(); ++i) {
        // Each character of the path is ASCII, so toLatin1 is lossless; after the fourth key the
        // stored value is "/no ".
        QTest::keyClick(text1, typed.at(i).toLatin1());
        QCOMPARE(stored(Settings::Key::OutputFolder), typed.left(i + 1));
    }
    // Backspace also stores at once, leaving "/no such/folde".
    QTest::keyClick(text1, Qt::Key_Backspace);
    QCOMPARE(stored(Settings::Key::OutputFolder), typed.chopped(1));
}

// Combo1 is stored as the entry's index in text, not as its name: Magenta is "7", and Down moves
// to Navy, "8".
void TestForm1Choices::colourIndexIsStored()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    auto *combo1 = control<QComboBox>(form, "Combo1");
    QCOMPARE(combo1->currentText(), QStringLiteral("White"));
    combo1->setCurrentIndex(combo1->findText(QStringLiteral("Magenta")));
    QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("7"));
    QTest::keyClick(combo1, Qt::Key_Down);
    QCOMPARE(combo1->currentText(), QStringLiteral("Navy"));
    QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("8"));
}

// The tolerance is stored as the bare number, while the spin box shows it with a " %" suffix.
void TestForm1Choices::toleranceIsStoredAndRestored()
{
    Sandbox sandbox;
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        auto *spin1 = control<QSpinBox>(form, "Spin1");
        QCOMPARE(spin1->value(), 0);
        // Selecting all first makes the typed "1" replace the starting 0 rather than append to it;
        // "5" then appends to give 15, and Up steps to 16.
        spin1->selectAll();
        QTest::keyClick(spin1, Qt::Key_1);
        QCOMPARE(stored(Settings::Key::Tolerance), QStringLiteral("1"));
        QTest::keyClick(spin1, Qt::Key_5);
        QCOMPARE(stored(Settings::Key::Tolerance), QStringLiteral("15"));
        QTest::keyClick(spin1, Qt::Key_Up);
        QCOMPARE(stored(Settings::Key::Tolerance), QStringLiteral("16"));
        QCOMPARE(spin1->text(), QStringLiteral("16 %"));
        QVERIFY(dialogs.calls.isEmpty());
    }
    // A fresh window after the first is gone reads 16 back without opening any dialog.
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    QCOMPARE(control<QSpinBox>(form, "Spin1")->value(), 16);
    QVERIFY(dialogs.calls.isEmpty());
}

// "Keep folder structure" is off until the user turns it on; the choice is stored at once and
// comes back at the next start. It belongs to the output folder: saving beside the originals
// turns it off with the folder box.
void TestForm1Choices::keepFolderStructureIsStoredAndRestored()
{
    Sandbox sandbox;
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        form.show();
        auto *check1 = control<QCheckBox>(form, "Check1");
        QVERIFY(!check1->isChecked());
        // Before the first click the key is absent, so the unchecked start comes from the missing
        // key rather than from a stored "False".
        QCOMPARE(stored(Settings::Key::KeepFolderStructure), QStringLiteral("<absent>"));
        QTest::mouseClick(check1, Qt::LeftButton);
        QVERIFY(check1->isChecked());
        QCOMPARE(stored(Settings::Key::KeepFolderStructure), QStringLiteral("True"));
        // Option2 disables Check1 but leaves it checked, which is why the next window shows it
        // checked and disabled.
        QTest::mouseClick(control<QRadioButton>(form, "Option2"), Qt::LeftButton);
        QVERIFY(!check1->isEnabled());
        QVERIFY(dialogs.calls.isEmpty());
    }
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        form.show();
        auto *check1 = control<QCheckBox>(form, "Check1");
        QVERIFY(check1->isChecked());
        QVERIFY(!check1->isEnabled());
        QTest::mouseClick(control<QRadioButton>(form, "Option1"), Qt::LeftButton);
        QVERIFY(check1->isEnabled());
        QTest::mouseClick(check1, Qt::LeftButton);
        // Unchecking writes "False" instead of removing the key, and the third window loads it
        // unchecked.
        QCOMPARE(stored(Settings::Key::KeepFolderStructure), QStringLiteral("False"));
    }
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    QVERIFY(!control<QCheckBox>(form, "Check1")->isChecked());
    QVERIFY(dialogs.calls.isEmpty());
}

// Each row pairs a check box's object name with its settings key and the label it must show.
void TestForm1Choices::switchesAreStoredAndRestored_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("only the background") << "Check2" << Settings::Key::BackgroundOnly << "Only the background";
    QTest::newRow("soft edges") << "Check3" << Settings::Key::SoftEdges << "Soft edges";
    QTest::newRow("trim") << "Check4" << Settings::Key::Trim << "Trim";
}

// Each check box under the colour box is off until the user turns it on, is stored at once,
// comes back at the next start, and leaves the other choices as they were.
void TestForm1Choices::switchesAreStoredAndRestored()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QString, text);

    Sandbox sandbox;
    // All three boxes are checked after each click to show that only the clicked one changed.
    const QStringList boxes{"Check2", "Check3", "Check4"};
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        form.show();
        auto *check = control<QCheckBox>(form, qPrintable(box));
        QCOMPARE(check->text(), text);
        QVERIFY(!check->isChecked());
        QCOMPARE(stored(qPrintable(key)), QStringLiteral("<absent>"));
        // On the box itself: the text of a check box narrower than its place ends before the middle.
        const QPoint onTheBox(check->height() / 2, check->height() / 2);
        QTest::mouseClick(check, Qt::LeftButton, {}, onTheBox);
        QVERIFY(check->isChecked());
        QCOMPARE(stored(qPrintable(key)), QStringLiteral("True"));
        // Only the clicked box may be on; the other two must still be off.
        for (const QString &other : boxes)
            QCOMPARE(control<QCheckBox>(form, qPrintable(other))->isChecked(), other == box);
        QVERIFY(dialogs.calls.isEmpty());
    }
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        form.show();
        for (const QString &other : boxes)
            QCOMPARE(control<QCheckBox>(form, qPrintable(other))->isChecked(), other == box);
        auto *check = control<QCheckBox>(form, qPrintable(box));
        // Same point on the box itself as in the first window, so the click toggles the box and
        // not its label area.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(check->height() / 2, check->height() / 2));
        QCOMPARE(stored(qPrintable(key)), QStringLiteral("False"));
    }
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    QVERIFY(!control<QCheckBox>(form, qPrintable(box))->isChecked());
    QVERIFY(dialogs.calls.isEmpty());
}

// "Automatic (from the border)", the colour box's last entry, is stored as a key of its own:
// the stored colour keeps the fixed colour chosen last, which comes back when the user picks a
// fixed colour again, and a later start shows the automatic entry.
void TestForm1Choices::automaticColourIsStoredAndRestored()
{
    Sandbox sandbox;
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        auto *combo1 = control<QComboBox>(form, "Combo1");
        combo1->setCurrentIndex(combo1->findText(QStringLiteral("Magenta")));
        QCOMPARE(stored(Settings::Key::AutomaticColor), QStringLiteral("<absent>"));
        // The automatic entry is the last index; choosing it writes AutomaticColor but leaves
        // Combo1 at the Magenta index "7".
        combo1->setCurrentIndex(combo1->count() - 1);
        QCOMPARE(combo1->currentText(), QStringLiteral("Automatic (from the border)"));
        QCOMPARE(stored(Settings::Key::AutomaticColor), QStringLiteral("True"));
        QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("7"));
    }
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        auto *combo1 = control<QComboBox>(form, "Combo1");
        QCOMPARE(combo1->currentText(), QStringLiteral("Automatic (from the border)"));
        QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("7"));
        QVERIFY(dialogs.calls.isEmpty());
        // The same fixed colour as before ends the automatic colour too.
        combo1->setCurrentIndex(combo1->findText(QStringLiteral("Magenta")));
        // Choosing Magenta writes AutomaticColor as "False" even though Combo1's value "7" does
        // not change.
        QCOMPARE(stored(Settings::Key::AutomaticColor), QStringLiteral("False"));
        QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("7"));
    }
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    // The third window shows Magenta because AutomaticColor now reads "False".
    QCOMPARE(control<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("Magenta"));
}

// A settings file written before these choices existed starts as it did then: its colour, its
// tolerance, every check box off; and nothing new is written until the user changes it.
void TestForm1Choices::olderSettingsFile()
{
    // The file is written into the sandbox before the window loads; the space in the key name is
    // percent-encoded, as QSettings writes keys in INI files.
    Sandbox sandbox;
    sandbox.writeFile(QStringLiteral("config/Kestrova.conf"),
                      "[Vitrello]\nCombo1=12\nOption1=False\nOption2=True\nTolerance=20\nKeep%20Folder%20Structure=True\n");
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();

    QVERIFY(dialogs.calls.isEmpty());
    // Combo1=12 selects Red, and Check1 follows the stored "Keep Folder Structure".
    QCOMPARE(control<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("Red"));
    QCOMPARE(control<QSpinBox>(form, "Spin1")->value(), 20);
    QVERIFY(control<QRadioButton>(form, "Option2")->isChecked());
    QVERIFY(control<QCheckBox>(form, "Check1")->isChecked());
    for (const char *box : {"Check2", "Check3", "Check4"})
        QVERIFY(!control<QCheckBox>(form, box)->isChecked());
    // None of the newer keys is written by loading, and Combo1 keeps its "12" as read.
    for (const char *key : {Settings::Key::AutomaticColor, Settings::Key::BackgroundOnly, Settings::Key::SoftEdges,
                            Settings::Key::Trim})
        QCOMPARE(stored(key), QStringLiteral("<absent>"));
    QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("12"));
}

// "Custom…" opens the colour chooser; the chosen colour is stored, shown in the entry and
// restored at the next start; cancelling keeps the colour chosen before.
void TestForm1Choices::customColour()
{
    Sandbox sandbox;
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        form.show();
        auto *combo1 = control<QComboBox>(form, "Combo1");
        // Opens the list, makes row 17 (the custom entry) current and presses Return, as a user
        // choosing it in the open list would.
        const auto pickCustomInPopup = [combo1] {
            combo1->showPopup();
            QAbstractItemView *popup = combo1->view();
            popup->setCurrentIndex(popup->model()->index(17, 0));
            QTest::keyClick(popup, Qt::Key_Return);
        };

        // Cancelled: the colour chosen before stays, nothing is stored.
        combo1->setCurrentIndex(combo1->findText(QStringLiteral("Magenta")));
        // No colour answer is queued yet, so the chooser call ends as cancelled and the combo
        // returns to Magenta.
        pickCustomInPopup();
        QCOMPARE(dialogs.callsOf(QStringLiteral("colour")).size(), 1);
        QCOMPARE(combo1->currentText(), QStringLiteral("Magenta"));
        QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("7"));
        QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("<absent>"));

        dialogs.colourAnswers = {QStringLiteral("#3a7bd5")};
        pickCustomInPopup();
        QCOMPARE(dialogs.callsOf(QStringLiteral("colour")).size(), 2);
        // With no custom colour stored, the chooser opens with no initial colour.
        QCOMPARE(dialogs.calls.last().initial, QString());
        QCOMPARE(combo1->currentIndex(), 17);
        // The entry shows the colour in upper case while CustomColor keeps the chooser's
        // lower-case string as given.
        QCOMPARE(combo1->currentText(), QStringLiteral("Custom (#3A7BD5)"));
        QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("17"));
        QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("#3a7bd5"));

        // Picking the entry again opens the chooser at the custom colour; cancelling keeps it.
        pickCustomInPopup();
        // The single queued answer was used by the previous pick, so this one cancels and the
        // custom entry keeps its colour.
        QCOMPARE(dialogs.callsOf(QStringLiteral("colour")).size(), 3);
        QCOMPARE(dialogs.calls.last().initial, QStringLiteral("#3a7bd5"));
        QCOMPARE(combo1->currentText(), QStringLiteral("Custom (#3A7BD5)"));
        // A new answer replaces the custom colour; Combo1 stays "17" because the entry chosen is
        // the same.
        dialogs.colourAnswers = {QStringLiteral("#00ff80")};
        pickCustomInPopup();
        QCOMPARE(combo1->currentText(), QStringLiteral("Custom (#00FF80)"));
        QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("#00ff80"));
        QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("17"));
    }
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    auto *combo1 = control<QComboBox>(form, "Combo1");
    QCOMPARE(combo1->currentIndex(), 17);
    QCOMPARE(combo1->currentText(), QStringLiteral("Custom (#00FF80)"));
    // A named colour chosen afterwards keeps the custom colour for later.
    QTest::keyClick(combo1, Qt::Key_Up);
    QCOMPARE(combo1->currentText(), QStringLiteral("Yellow"));
    // The custom entry keeps its text, and CustomColor stays stored for a later pick.
    QCOMPARE(combo1->itemText(17), QStringLiteral("Custom (#00FF80)"));
    QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("16"));
    QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("#00ff80"));
    QVERIFY(dialogs.calls.isEmpty());
}

// keys is split on spaces: one character is typed as that letter, "wheel" sends one notch down,
// and any other word is looked up as a Qt::Key_ name.
void TestForm1Choices::noChooserByAccident_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("keys"); // "wheel" turns the wheel one notch down instead
    QTest::addColumn<QString>("landsOn");

    QTest::newRow("Down past Yellow") << "Yellow" << "Down" << "Yellow";
    // Violet to Yellow takes one Down; the second Down must stay on Yellow instead of moving on to
    // the custom entry.
    QTest::newRow("Down twice from Violet") << "Violet" << "Down Down" << "Yellow";
    QTest::newRow("Page Down at Yellow") << "Yellow" << "PageDown" << "Yellow";
    QTest::newRow("End") << "Black" << "End" << "Yellow";
    QTest::newRow("wheel past Yellow") << "White" << "wheel wheel" << "Yellow";
    QTest::newRow("typing c again") << "Brown" << "c c" << "Cyan";
    QTest::newRow("Up still moves") << "Yellow" << "Up" << "White";
}

// On the closed box, the keys and the wheel move through the named colours and stop at Yellow:
// they never reach "Custom…" and never open the chooser.
void TestForm1Choices::noChooserByAccident()
{
    QFETCH(QString, from);
    QFETCH(QString, keys);
    QFETCH(QString, landsOn);
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    form.show();
    auto *combo1 = control<QComboBox>(form, "Combo1");
    combo1->setCurrentIndex(combo1->findText(from));
    combo1->setFocus();

    for (const QString &key : keys.split(QLatin1Char(' '))) {
        if (key == QLatin1String("wheel")) {
            // The wheel event is aimed at the centre of the closed box, in both widget and global
            // coordinates.
            const QPointF at = QRectF(combo1->rect()).center();
            // An angle delta of -120 is one standard notch toward the user, and the empty pixel
            // delta leaves only the angle to act on.
            QWheelEvent wheel(at, combo1->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo1, &wheel);
        } else if (key.size() == 1) {
            QTest::keyClick(combo1, key.at(0).toLatin1());
        } else {
            // "PageDown" becomes "Key_PageDown" and maps to Qt::Key_PageDown; an unknown name
            // would map to -1.
            const QMetaEnum keyNames = QMetaEnum::fromType<Qt::Key>();
            QTest::keyClick(combo1, Qt::Key(keyNames.keyToValue(qPrintable(QLatin1String("Key_") + key))));
        }
    }
    QCOMPARE(combo1->currentText(), landsOn);
    // The stored index must match the landing entry's position, so each row also checks that the
    // move was written.
    QCOMPARE(stored(Settings::Key::Combo1), QString::number(combo1->findText(landsOn)));
    QVERIFY(dialogs.calls.isEmpty());
}

void TestForm1Choices::customChosenInTheList_data()
{
    // Both rows end on the same entry: one with a mouse click on it, one with Enter from the
    // keyboard.
    QTest::addColumn<bool>("click");
    QTest::newRow("click") << true;
    QTest::newRow("Enter") << false;
}

// In the open list, "Custom…" is an entry like any other: a click or Enter on it opens the chooser.
void TestForm1Choices::customChosenInTheList()
{
    QFETCH(bool, click);
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    dialogs.colourAnswers = {QStringLiteral("#3a7bd5")};
    Form1 form(dialogs);
    form.Form_Load();
    form.show();
    auto *combo1 = control<QComboBox>(form, "Combo1");
    combo1->showPopup();
    QAbstractItemView *popup = combo1->view();
    // Waiting for the popup to be exposed makes visualRect and the click positions refer to where
    // the row is really drawn.
    QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
    const QModelIndex custom = popup->model()->index(17, 0);
    if (click) {
        // Row 17 may lie below the visible part of the list, so it is scrolled into view before
        // its rectangle is taken.
        popup->scrollTo(custom);
        const QPoint at = popup->visualRect(custom).center();
        QTest::mouseMove(popup->viewport(), at);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    } else {
        // The automatic entry is the last; the custom entry comes just before it.
        QTest::keyClick(popup, Qt::Key_End);
        QTest::keyClick(popup, Qt::Key_Up);
        // Enter here, where the helper in customColour uses Return, so both keys are covered.
        QTest::keyClick(popup, Qt::Key_Enter);
    }
    QCOMPARE(dialogs.callsOf(QStringLiteral("colour")).size(), 1);
    QCOMPARE(combo1->currentText(), QStringLiteral("Custom (#3A7BD5)"));
    QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("#3a7bd5"));
}

// Each entry shows a swatch of its colour as the converter takes it (ImageMagick's own colours;
// its grey is not a web page's), the custom entry once there is a custom colour.
void TestForm1Choices::swatches()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    dialogs.colourAnswers = {QStringLiteral("#3a7bd5")};
    Form1 form(dialogs);
    form.Form_Load();
    auto *combo1 = control<QComboBox>(form, "Combo1");
    // Renders the entry's icon at the combo's icon size and reads the centre pixel as "#rrggbb".
    const auto swatchAt = [combo1](int index) {
        const QImage square = combo1->itemIcon(index).pixmap(combo1->iconSize()).toImage();
        return square.pixelColor(square.rect().center()).name();
    };
    // For each named colour, ImageMagick's convert draws a one-pixel canvas of the converter's
    // name for it and prints that pixel in hex at 8 bits per channel.
    for (int index = 0; index < ColourTable::Count; ++index) {
        QProcess magick;
        magick.start(QStringLiteral("convert"), {QLatin1String("xc:") + ColourTable::converterName(index), "-depth",
                                                 "8", "-format", "#%[hex:p{0,0}]", "info:"});
        // waitForFinished returns false if the program cannot be started, which fails the test
        // rather than skipping it.
        QVERIFY(magick.waitForFinished());
        // The converter's hex is lowered to match QColor::name(), which is always lower case.
        QCOMPARE(swatchAt(index), QString::fromLatin1(magick.readAllStandardOutput()).toLower());
    }
    // The custom entry has no swatch until a custom colour has been chosen.
    QVERIFY(combo1->itemIcon(17).isNull());
    combo1->showPopup();
    combo1->view()->setCurrentIndex(combo1->model()->index(17, 0));
    QTest::keyClick(combo1->view(), Qt::Key_Return);
    QCOMPARE(swatchAt(17), QStringLiteral("#3a7bd5"));
}

// An empty answer stands for a cancelled folder dialog.
void TestForm1Choices::browse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");

    // A chosen folder gets a trailing "/", and the root, which already ends in one, is left as
    // "/".
    QTest::newRow("folder gets a /") << "/data/Out" << "/data/Out/";
    QTest::newRow("root stays /") << "/" << "/";
    QTest::newRow("cancel changes nothing") << "" << "/before/";
}

void TestForm1Choices::browse()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    auto *text1 = control<QLineEdit>(form, "Text1");
    // The starting text is set directly, so it is already stored before the button is pressed.
    text1->setText(QStringLiteral("/before/"));
    dialogs.folderAnswers = {answer};

    QTest::mouseClick(control<QPushButton>(form, "PushButton7"), Qt::LeftButton);

    const QList<ScriptedDialogs::Call> asked = dialogs.callsOf(QStringLiteral("folder"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Save images to this folder"));
    QCOMPARE(text1->text(), text);
    QCOMPARE(stored(Settings::Key::OutputFolder), text);
    // LastFolderDot keeps the folder as the dialog returned it, without the added "/", and is not
    // written when the dialog is cancelled.
    QCOMPARE(stored(Settings::Key::LastFolderDot), answer.isEmpty() ? QStringLiteral("<absent>") : answer);
    QVERIFY(dialogs.messages().isEmpty());
}

QTEST_MAIN(TestForm1Choices)
#include "tst_form1choices.moc"
