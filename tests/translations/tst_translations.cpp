// The window in the system's language. Run with LANGUAGE=de: the program's translation and
// Qt's own are loaded as the program loads them at start-up, and the window reads German
// while what it stores and what the command line takes stay as they are in English. The
// captions' fit is run in every language the program has (LANGUAGE=fr labelsFitTheirControls).
#include "core/colourtable.h"
#include "core/settings.h"
#include "core/translations.h"
#include "services/commandline/startoptions.h"
#include "ui/form1.h"
#include "ui/progressbar.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QtTest>

using namespace TestHelpers;

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void germanWindow_data();
    void germanWindow();
    void germanColourBox();
    void labelsFitTheirControls();
    void qtStandardButtons();
    void pluralForms_data();
    void pluralForms();
    void commandLineColoursStayEnglish();
};

void TestTranslations::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("LANGUAGE"));
    Translations::install(QLocale::system());
}

void TestTranslations::germanWindow_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("text");

    QTest::newRow("add files") << QByteArray("PushButton2") << QStringLiteral("Bilddatei(en) hinzufügen");
    QTest::newRow("add folder") << QByteArray("PushButton3") << QStringLiteral("Ordnerinhalt hinzufügen");
    QTest::newRow("clear") << QByteArray("PushButton4") << QStringLiteral("Liste leeren");
    QTest::newRow("samples") << QByteArray("PushButton5") << QStringLiteral("Beispieldateien laden");
    QTest::newRow("start") << QByteArray("PushButton8") << QStringLiteral("Umwandlung starten");
    QTest::newRow("into folder") << QByteArray("Option1") << QStringLiteral("In diesem Ordner speichern:");
    QTest::newRow("beside") << QByteArray("Option2") << QStringLiteral("Im Ordner der Originaldatei speichern");
    QTest::newRow("colour frame") << QByteArray("Frame1") << QStringLiteral("Farbe");
    QTest::newRow("save frame") << QByteArray("Frame3") << QStringLiteral("Speicheroption");
    QTest::newRow("background only") << QByteArray("Check2") << QStringLiteral("Nur der Hintergrund");
    QTest::newRow("soft edges") << QByteArray("Check3") << QStringLiteral("Weiche Kanten");
    QTest::newRow("trim") << QByteArray("Check4") << QStringLiteral("Zuschneiden");
}

void TestTranslations::germanWindow()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, text);

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    QWidget *widget = TestHelpers::control<QWidget>(form, control.constData());
    if (auto *frame = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(frame->title(), text);
    else
        QCOMPARE(qobject_cast<QAbstractButton *>(widget)->text(), text);
    // The window's other German texts, made at start-up rather than by the form's layout.
    auto *list = TestHelpers::control<QTreeView>(form, "ListView1");
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Bilddatei(en)"));
    QCOMPARE(TestHelpers::control<ProgressBar>(form, "ProgressBar1")->text(), QStringLiteral("Fortschrittsbalken"));
}

// The box shows the colours in German; the settings store keeps the index, as in English.
void TestTranslations::germanColourBox()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    auto *combo1 = TestHelpers::control<QComboBox>(form, "Combo1");
    QCOMPARE(combo1->currentText(), QStringLiteral("Weiß"));
    QCOMPARE(combo1->itemText(0), QStringLiteral("Schwarz"));
    QCOMPARE(combo1->itemText(ColourTable::CustomIndex), QStringLiteral("Eigene…"));
    combo1->setCurrentIndex(combo1->findText(QStringLiteral("Marineblau")));
    QCOMPARE(stored(Settings::Key::Combo1), QStringLiteral("8"));
}

// The window keeps its size in every language: no caption is cut off.
void TestTranslations::labelsFitTheirControls()
{
    Sandbox sandbox;
    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.Form_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QList<QAbstractButton *> buttons = form.findChildren<QAbstractButton *>();
    QVERIFY(!buttons.isEmpty());
    for (QAbstractButton *button : buttons) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // A push button's size hint has a minimum width whatever its caption; its caption
        // needs its own width and the margins.
        const int needed = qobject_cast<QPushButton *>(button)
                               ? button->fontMetrics().horizontalAdvance(button->text())
                                     + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin)
                               : button->sizeHint().width();
        QVERIFY2(needed <= button->width(), qPrintable(QStringLiteral("\"%1\" needs %2 pixels, its control has %3")
                                                           .arg(button->text())
                                                           .arg(needed)
                                                           .arg(button->width())));
    }
}

// Qt's own texts, the standard buttons of the boxes, come in the same language.
void TestTranslations::qtStandardButtons()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vitrello"), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
}

// German has one form for one and another for every other number.
void TestTranslations::pluralForms_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("1") << 1 << QStringLiteral("1 Datei umgewandelt");
    QTest::newRow("2") << 2 << QStringLiteral("2 Dateien umgewandelt");
    QTest::newRow("0") << 0 << QStringLiteral("0 Dateien umgewandelt");
}

void TestTranslations::pluralForms()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(QCoreApplication::translate("DesktopFeedback", "%n file(s) converted", nullptr, count), text);
}

// Scripts type the same colour names on every machine.
void TestTranslations::commandLineColoursStayEnglish()
{
    const QStringList base = {QStringLiteral("vitrello"), QStringLiteral("--convert"), QStringLiteral("--beside")};
    const StartOptions english(base + QStringList{QStringLiteral("--colour"), QStringLiteral("navy"), QStringLiteral("a.png")});
    QCOMPARE(english.mode(), StartOptions::Mode::Convert);
    QCOMPARE(english.colourIndex(), 8);
    const StartOptions german(base
                              + QStringList{QStringLiteral("--colour"), QStringLiteral("Marineblau"), QStringLiteral("a.png")});
    QCOMPARE(german.mode(), StartOptions::Mode::UsageError);
    QVERIFY2(german.usageError().contains(QStringLiteral("Black, Blue, Brown")), qPrintable(german.usageError()));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
