/*
 * Checks that UserChoices turns what the settings store holds into the converter's Recipe, and
 * that each change is stored so the next start rebuilds the same recipe. Each row writes an
 * optional settings file into a fresh Sandbox, builds UserChoices and runs the restore calls in
 * one fixed order, then compares recipe() with an expected Recipe, printing the actual one through
 * shown() on a mismatch. The second test also checks which key a change writes, how many
 * colourChanged signals it emits, and that a NotStored instance leaves the stored values as they
 * were.
 */
#include "core/colourtable.h"
#include "core/settings.h"
#include "core/userchoices.h"
#include "protocol/recipe.h"
#include "support/sandbox.h"
#include "support/testhelpers.h"

#include <QSignalSpy>
#include <QtTest>

// Registers Recipe as a metatype so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Recipe)

namespace {

// Builds an expected recipe for a data row; the flags default to false, so recipe("white", 0) is
// plain white with every option off.
Recipe recipe(const char *colour, double tolerance, bool backgroundOnly = false, bool softEdges = false,
              bool trim = false)
{
    Recipe made;
    made.colour = colour;
    made.tolerance = tolerance;
    made.backgroundOnly = backgroundOnly;
    made.softEdges = softEdges;
    made.trim = trim;
    return made;
}

QByteArray shown(const Recipe &made)
{
    // Prints colour, tolerance and the three flags as digits, e.g. "auto 10 111" for the row with
    // every choice on, so a failed comparison shows what came back.
    return QByteArray(made.colour.c_str()) + ' ' + QByteArray::number(made.tolerance) + ' '
           + QByteArray::number(made.backgroundOnly) + QByteArray::number(made.softEdges) + QByteArray::number(made.trim);
}

// The start-up's restores of what makes the recipe, in the window's order.
void restore(UserChoices &choices)
{
    // Every test restores through this one helper, so all rows see the same order of restores.
    choices.restoreColour();
    choices.restoreTolerance();
    choices.restoreAutomaticColour();
    choices.restoreBackgroundOnly();
    choices.restoreSoftEdges();
    choices.restoreTrim();
}

} // namespace

// The user's choices become the converter's recipe in one place: what the store holds (an older
// store without the newer keys too) comes back as the same recipe, and every change is stored
// so that the next start makes the same recipe again.
class TestUserChoices : public QObject
{
    Q_OBJECT

private slots:
    void recipeFromTheStore_data();
    void recipeFromTheStore();
    void changesComeBack_data();
    void changesComeBack();
};

void TestUserChoices::recipeFromTheStore_data()
{
    QTest::addColumn<QByteArray>("stored"); // the settings file
    QTest::addColumn<Recipe>("expected");
    // The colour box's stored fixed entry, expected to stay as stored even when the automatic
    // colour is on.
    QTest::addColumn<int>("colourIndex");

    // An empty store writes no file at all, so this row reads the defaults: white, tolerance 0,
    // index 15.
    QTest::newRow("nothing stored") << QByteArray() << recipe("white", 0) << 15;
    // Keys of the older store still give the colour from Combo1 and the tolerance; Option1 is
    // present, yet the expected recipe keeps every flag off.
    QTest::newRow("an older store") << QByteArray("[Vitrello]\nCombo1=12\nTolerance=20\nOption1=True\n")
                                    << recipe("red", 20) << 12;
    // The custom colour comes back lowercased, #3A7BD5 as #3a7bd5, while the index stays 17.
    QTest::newRow("an older store's custom colour")
        << QByteArray("[Vitrello]\nCombo1=17\nCustom%20Color=#3A7BD5\n") << recipe("#3a7bd5", 0) << 17;
    // Automatic on makes the recipe's colour "auto", while colourIndex still reports the stored 7.
    QTest::newRow("every choice on")
        << QByteArray("[Vitrello]\nCombo1=7\nTolerance=10\nAutomatic%20Color=True\nBackground%20Only=True\n"
                      "Soft%20Edges=True\nTrim=True\n")
        << recipe("auto", 10, true, true, true) << 7;
    // Truth values written as 0 and 1 are read as well as True; with automatic off, index 0 gives
    // black.
    QTest::newRow("truth as numbers, automatic off")
        << QByteArray("[Vitrello]\nCombo1=0\nAutomatic%20Color=0\nBackground%20Only=0\nSoft%20Edges=1\nTrim=0\n")
        << recipe("black", 0, false, true, false) << 0;
}

void TestUserChoices::recipeFromTheStore()
{
    QFETCH(QByteArray, stored);
    QFETCH(Recipe, expected);
    QFETCH(int, colourIndex);

    Sandbox sandbox;
    // Nothing is written for the empty row, so it covers a missing settings file rather than an
    // empty one.
    if (!stored.isEmpty())
        sandbox.writeFile(QStringLiteral("config/Kestrova.conf"), stored);
    UserChoices choices;
    restore(choices);
    QVERIFY2(choices.recipe() == expected, shown(choices.recipe()).constData());
    // The colour box's stored colour stays a fixed colour, whether or not it is found.
    QCOMPARE(choices.colourIndex(), colourIndex);
    QCOMPARE(choices.automaticColour(), expected.automaticColour());
    // What the box shows: ColourTable::AutomaticIndex when automatic, else the stored index; the
    // row "every choice on" expects AutomaticIndex although colourIndex is 7.
    QCOMPARE(choices.shownColourIndex(), expected.automaticColour() ? ColourTable::AutomaticIndex : colourIndex);
}

void TestUserChoices::changesComeBack_data()
{
    // A short command that changesComeBack reads by its words, prefix and suffix.
    QTest::addColumn<QString>("change");
    QTest::addColumn<Recipe>("expected");
    QTest::addColumn<QString>("key");     // the key the change writes
    QTest::addColumn<QString>("written"); // what it writes there

    QTest::newRow("only the background") << "background" << recipe("white", 0, true) << Settings::Key::BackgroundOnly
                                         << "True";
    QTest::newRow("soft edges") << "soft" << recipe("white", 0, false, true) << Settings::Key::SoftEdges << "True";
    QTest::newRow("trim") << "trim" << recipe("white", 0, false, false, true) << Settings::Key::Trim << "True";
    QTest::newRow("automatic colour") << "automatic" << recipe("auto", 0) << Settings::Key::AutomaticColor << "True";
    // Chooses automatic first and then Navy, so the last value written under AutomaticColor is
    // False.
    QTest::newRow("a fixed colour after the automatic one")
        << "automatic, then Navy" << recipe("navy", 0) << Settings::Key::AutomaticColor << "False";
    QTest::newRow("a custom colour after the automatic one")
        << "automatic, then custom" << recipe("#102030", 0) << Settings::Key::AutomaticColor << "False";
}

void TestUserChoices::changesComeBack()
{
    QFETCH(QString, change);
    QFETCH(Recipe, expected);
    QFETCH(QString, key);
    QFETCH(QString, written);

    // One sandbox for the whole row, so the later instances read what the first one stored.
    Sandbox sandbox;
    {
        UserChoices choices;
        restore(choices);
        // The spy is made after restore, so signals emitted while restoring are not counted; the
        // expected count is one per comma plus one for an "automatic" start, e.g. "automatic, then
        // custom" gives 2 and "trim" gives 0.
        QSignalSpy colour(&choices, &UserChoices::colourChanged);
        // The three flag changes are exclusive, but the colour steps below are separate ifs, so
        // "automatic, then Navy" runs both chooseAutomaticColour and setColourIndex.
        if (change == QLatin1String("background"))
            choices.setBackgroundOnly(true);
        else if (change == QLatin1String("soft"))
            choices.setSoftEdges(true);
        else if (change == QLatin1String("trim"))
            choices.setTrim(true);
        if (change.startsWith(QLatin1String("automatic")))
            choices.chooseAutomaticColour();
        if (change.endsWith(QLatin1String("Navy")))
            choices.setColourIndex(ColourTable::indexOfName(QStringLiteral("Navy")));
        if (change.endsWith(QLatin1String("custom")))
            choices.setCustomColour(QStringLiteral("#102030"));
        QVERIFY2(choices.recipe() == expected, shown(choices.recipe()).constData());
        // The written key is checked while the instance that wrote it is still alive.
        QCOMPARE(TestHelpers::stored(qPrintable(key)), written);
        // Every change of the colour box's entry is announced, so the box and the preview follow.
        QCOMPARE(colour.count(), int(change.count(QLatin1Char(',')) + change.startsWith(QLatin1String("automatic"))));
    }
    // A second start, restored from the same store, must rebuild the recipe the change produced.
    UserChoices again;
    restore(again);
    QVERIFY2(again.recipe() == expected, shown(again.recipe()).constData());
    // The choices of a conversion from the command line write nothing.
    const QString trim = TestHelpers::stored(Settings::Key::Trim);
    const QString automatic = TestHelpers::stored(Settings::Key::AutomaticColor);
    // Changes made by this instance must leave the store as captured just above.
    UserChoices commandLine(UserChoices::Storage::NotStored);
    restore(commandLine);
    // Flipping the restored value makes this a real change, whatever the row stored.
    commandLine.setTrim(!commandLine.trim());
    commandLine.setColourIndex(0);
    commandLine.chooseAutomaticColour();
    QCOMPARE(TestHelpers::stored(Settings::Key::Trim), trim);
    QCOMPARE(TestHelpers::stored(Settings::Key::AutomaticColor), automatic);
}

// Runs the slots under a QCoreApplication rather than a GUI application.
QTEST_GUILESS_MAIN(TestUserChoices)
#include "tst_userchoices.moc"
