/*
 * Feeds StartOptions with argument lists and checks what it reports. QtTest runs choices once for
 * each row that choices_data adds, and refused once for each row of refused_data, pairing each
 * test with its _data function by name. Every choices row must parse as a convert run with no
 * usage error, and only the input path may be left over. Every refused row must end in a usage
 * error whose text contains the row's phrase, which may be only part of the message.
 */
#include "core/colourtable.h"
#include "services/commandline/startoptions.h"

#include <QtTest>

// How the options of --convert become the choices of the conversion: each choice from its
// option, the choices left out as at a first start, and what belongs with --convert refused
// without it.
class TestStartOptions : public QObject
{
    Q_OBJECT

private slots:
    void choices_data();
    void choices();
    void refused_data();
    void refused();
};

void TestStartOptions::choices_data()
{
    QTest::addColumn<QStringList>("options"); // after --convert --beside
    QTest::addColumn<int>("colourIndex");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("backgroundOnly");
    QTest::addColumn<bool>("softEdges");
    QTest::addColumn<bool>("trim");

    // The expected indexes are looked up in ColourTable by name, not written as numbers, so the
    // rows stay right if the table's order changes.
    const int white = ColourTable::indexOfName(QStringLiteral("White"));
    const int red = ColourTable::indexOfName(QStringLiteral("Red"));
    // This row gives the defaults: White, not automatic, tolerance 0 and every switch off. Each
    // row after it changes one choice from these.
    QTest::newRow("none: the plain key on white") << QStringList() << white << false << 0 << false << false << false;
    QTest::newRow("--background-only") << QStringList{"--background-only"} << white << false << 0 << true << false
                                       << false;
    QTest::newRow("--soft-edges") << QStringList{"--soft-edges"} << white << false << 0 << false << true << false;
    QTest::newRow("--trim") << QStringList{"--trim"} << white << false << 0 << false << false << true;
    // An automatic colour still leaves colourIndex at White, so both values are checked. The next
    // row expects the option's spelling and the word auto to be accepted in any case.
    QTest::newRow("--colour auto") << QStringList{"--colour", "auto"} << white << true << 0 << false << false << false;
    QTest::newRow("--color AUTO") << QStringList{"--color", "AUTO"} << white << true << 0 << false << false << false;
    QTest::newRow("a named colour is not automatic") << QStringList{"--colour", "red"} << red << false << 0 << false
                                                     << false << false;
    // Mixes single- and double-dash forms in a new order and expects every choice set at once,
    // with tolerance 10 taken from the word after --tolerance.
    QTest::newRow("every choice, single dash")
        << QStringList{"-trim", "--colour", "auto", "--tolerance", "10", "-soft-edges", "--background-only"} << white
        << true << 10 << true << true << true;
}

void TestStartOptions::choices()
{
    QFETCH(QStringList, options);
    QFETCH(int, colourIndex);
    QFETCH(bool, automatic);
    QFETCH(int, tolerance);
    QFETCH(bool, backgroundOnly);
    QFETCH(bool, softEdges);
    QFETCH(bool, trim);

    // paths() must hold just the trailing path, which shows that no option word, nor the value
    // after --colour or --tolerance, was taken for an input.
    const StartOptions parsed(QStringList{"vitrello", "--convert", "--beside"} + options + QStringList{"in/a.png"});
    QCOMPARE(parsed.mode(), StartOptions::Mode::Convert);
    QCOMPARE(parsed.usageError(), QString());
    QCOMPARE(parsed.colourIndex(), colourIndex);
    QCOMPARE(parsed.automaticColour(), automatic);
    QCOMPARE(parsed.tolerance(), tolerance);
    QCOMPARE(parsed.backgroundOnly(), backgroundOnly);
    QCOMPARE(parsed.softEdges(), softEdges);
    QCOMPARE(parsed.trim(), trim);
    QCOMPARE(parsed.paths(), QStringList{"in/a.png"});
}

void TestStartOptions::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");

    // Without --convert, each of these switches is refused, and the message names the switch.
    QTest::newRow("--background-only without --convert") << QStringList{"--background-only", "in/a.png"}
                                                          << "--background-only belongs with --convert";
    QTest::newRow("--soft-edges without --convert") << QStringList{"--soft-edges", "in/a.png"}
                                                    << "--soft-edges belongs with --convert";
    QTest::newRow("--trim without --convert") << QStringList{"--trim", "in/a.png"} << "--trim belongs with --convert";
    // A switch given a value with '=' is refused, and the row checks only that '--trim' appears in
    // the message.
    QTest::newRow("a value for a switch") << QStringList{"--convert", "--beside", "--trim=yes", "in/a.png"}
                                          << "--trim";
    // 'automatic' is not the accepted word 'auto', so it is read as a colour name and refused as
    // unknown.
    QTest::newRow("automatic, misspelt") << QStringList{"--convert", "--beside", "--colour", "automatic", "in/a.png"}
                                         << "Unknown colour \"automatic\"";
}

void TestStartOptions::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);

    // Only the program name is put in front here: each row brings --convert itself or leaves it
    // out.
    const StartOptions parsed(QStringList{"vitrello"} + arguments);
    QCOMPARE(parsed.mode(), StartOptions::Mode::UsageError);
    // contains() is used instead of equality, and the whole message is printed if the check fails.
    QVERIFY2(parsed.usageError().contains(said), qPrintable(parsed.usageError()));
}

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
