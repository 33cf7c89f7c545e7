#include "ui/form1.h"
#include "core/settings.h"
#include "support/testhelpers.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using namespace TestHelpers;

// The window's choices: the colour box, the two save options, the output-folder box and its
// "..." button. Every change is stored at once.
class TestForm1Choices : public QObject
{
    Q_OBJECT

private slots:
    void saveOptions();
    void outputFolderIsStoredAtEveryKeystroke();
    void colourIndexIsStored();
    void toleranceIsStoredAndRestored();
    void keepFolderStructureIsStoredAndRestored();
    void customColour();
    void browse_data();
    void browse();
};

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

    QTest::mouseClick(option2, Qt::LeftButton);
    QVERIFY(option2->isChecked());
    QVERIFY(!option1->isChecked());
    QCOMPARE(stored(Settings::Key::Option1), QStringLiteral("False"));
    QCOMPARE(stored(Settings::Key::Option2), QStringLiteral("True"));
    QVERIFY(!control<QGroupBox>(form, "Frame2")->isEnabled());
    QVERIFY(!control<QLineEdit>(form, "Text1")->isEnabled());
    QVERIFY(!control<QPushButton>(form, "PushButton7")->isEnabled());

    QTest::mouseClick(option1, Qt::LeftButton);
    QCOMPARE(stored(Settings::Key::Option1), QStringLiteral("True"));
    QCOMPARE(stored(Settings::Key::Option2), QStringLiteral("False"));
    QVERIFY(control<QLineEdit>(form, "Text1")->isEnabled());
    QVERIFY(control<QPushButton>(form, "PushButton7")->isEnabled());
    QVERIFY(dialogs.calls.isEmpty());
}

void TestForm1Choices::outputFolderIsStoredAtEveryKeystroke()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    auto *text1 = control<QLineEdit>(form, "Text1");
    text1->clear();
    QCOMPARE(stored(Settings::Key::OutputFolder), QString());
    const QString typed = QStringLiteral("/no such/folder");
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClick(text1, typed.at(i).toLatin1());
        QCOMPARE(stored(Settings::Key::OutputFolder), typed.left(i + 1));
    }
    QTest::keyClick(text1, Qt::Key_Backspace);
    QCOMPARE(stored(Settings::Key::OutputFolder), typed.chopped(1));
}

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

void TestForm1Choices::toleranceIsStoredAndRestored()
{
    Sandbox sandbox;
    {
        ScriptedDialogs dialogs;
        Form1 form(dialogs);
        form.Form_Load();
        auto *spin1 = control<QSpinBox>(form, "Spin1");
        QCOMPARE(spin1->value(), 0);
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
        QCOMPARE(stored(Settings::Key::KeepFolderStructure), QStringLiteral("<absent>"));
        QTest::mouseClick(check1, Qt::LeftButton);
        QVERIFY(check1->isChecked());
        QCOMPARE(stored(Settings::Key::KeepFolderStructure), QStringLiteral("True"));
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
        QCOMPARE(stored(Settings::Key::KeepFolderStructure), QStringLiteral("False"));
    }
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    QVERIFY(!control<QCheckBox>(form, "Check1")->isChecked());
    QVERIFY(dialogs.calls.isEmpty());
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
        const auto pickCustomInPopup = [combo1] {
            combo1->showPopup();
            QAbstractItemView *popup = combo1->view();
            popup->setCurrentIndex(popup->model()->index(17, 0));
            QTest::keyClick(popup, Qt::Key_Return);
        };

        // Cancelled: the colour chosen before stays, nothing is stored.
        combo1->setCurrentIndex(combo1->findText(QStringLiteral("Magenta")));
        QTest::keyClick(combo1, Qt::Key_End);
        QCOMPARE(dialogs.callsOf(QStringLiteral("colour")).size(), 1);
        QCOMPARE(combo1->currentText(), QStringLiteral("Magenta"));
        QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("7"));
        QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("<absent>"));

        dialogs.colourAnswers = {QStringLiteral("#3a7bd5")};
        QTest::keyClick(combo1, Qt::Key_End);
        QCOMPARE(dialogs.callsOf(QStringLiteral("colour")).size(), 2);
        QCOMPARE(dialogs.calls.last().initial, QString());
        QCOMPARE(combo1->currentIndex(), 17);
        QCOMPARE(combo1->currentText(), QStringLiteral("Custom (#3A7BD5)"));
        QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("17"));
        QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("#3a7bd5"));

        // Picking the entry again opens the chooser at the custom colour; cancelling keeps it.
        pickCustomInPopup();
        QCOMPARE(dialogs.callsOf(QStringLiteral("colour")).size(), 3);
        QCOMPARE(dialogs.calls.last().initial, QStringLiteral("#3a7bd5"));
        QCOMPARE(combo1->currentText(), QStringLiteral("Custom (#3A7BD5)"));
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
    QCOMPARE(combo1->itemText(17), QStringLiteral("Custom (#00FF80)"));
    QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("16"));
    QCOMPARE(stored(Settings::Key::CustomColor), QStringLiteral("#00ff80"));
    QVERIFY(dialogs.calls.isEmpty());
}

void TestForm1Choices::browse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");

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
    text1->setText(QStringLiteral("/before/"));
    dialogs.folderAnswers = {answer};

    QTest::mouseClick(control<QPushButton>(form, "PushButton7"), Qt::LeftButton);

    const QList<ScriptedDialogs::Call> asked = dialogs.callsOf(QStringLiteral("folder"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Save images to this folder"));
    QCOMPARE(text1->text(), text);
    QCOMPARE(stored(Settings::Key::OutputFolder), text);
    QCOMPARE(stored(Settings::Key::LastFolderDot), answer.isEmpty() ? QStringLiteral("<absent>") : answer);
    QVERIFY(dialogs.messages().isEmpty());
}

QTEST_MAIN(TestForm1Choices)
#include "tst_form1choices.moc"
