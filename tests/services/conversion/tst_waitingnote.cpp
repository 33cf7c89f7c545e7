#include "services/conversion/runprogress.h"
#include "services/conversion/waitingnote.h"

#include <QtTest>

namespace {

struct Seen
{
    QString text;
    double value;
    int shown;
};

} // namespace

// What the progress tells while one conversion takes long, pass after pass. (How the passes of
// a converter at work reach the note is the run's part: tests/services/conversion/
// tst_duringrun.cpp.)
class TestWaitingNote : public QObject
{
    Q_OBJECT

private slots:
    void creepFormulas_data();
    void creepFormulas();
    void waitingNote_data();
    void waitingNote();
};

void TestWaitingNote::creepFormulas_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("cap");

    QTest::newRow("1 file, last") << 1 << 100 << 10 << 190;
    QTest::newRow("2 files") << 2 << 50 << 5 << 95;
    QTest::newRow("3 files, second") << 3 << 67 << 3 << 97;
    QTest::newRow("3 files, first") << 3 << 33 << 3 << 63;
    QTest::newRow("4 files: 2.5 to even 2") << 4 << 25 << 2 << 48;
    QTest::newRow("6 files") << 6 << 17 << 2 << 32;
    QTest::newRow("7 files") << 7 << 14 << 1 << 27;
    QTest::newRow("19 files") << 19 << 5 << 1 << 9;
    QTest::newRow("20 files: 0.5 to even 0") << 20 << 5 << 0 << 10;
    QTest::newRow("80 files: cap 1.25 + 1") << 80 << 1 << 0 << 2;
}

void TestWaitingNote::creepFormulas()
{
    QFETCH(int, files);
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, cap);
    QCOMPARE(WaitingNote::creepStep(files), step);
    QCOMPARE(WaitingNote::creepCap(files, start), cap);
    // The bar stops at the cap however long the wait.
    QCOMPARE(WaitingNote::creepValue(50 + 150 * 1000, files, start), double(step == 0 ? start : cap));
}

// Pass after pass of one conversion: nothing before pass 50, then the counter, a creep at
// passes 50, 200, 350, ... and the base text again at the end.
void TestWaitingNote::waitingNote_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QList<double>>("creep"); // the value at passes 50, 200, 350 and 500
    QTest::addColumn<QList<int>>("shown");    // the percentage a bar or the command line shows then

    QTest::newRow("1 file: past the end, shown at 100")
        << 1 << 100 << "Processing: a.png" << QList<double>{100, 110, 120, 130} << QList<int>{100, 100, 100, 100};
    QTest::newRow("3 files, second") << 3 << 67 << "Processing: b.png" << QList<double>{67, 70, 73, 76}
                                     << QList<int>{67, 70, 73, 76};
    QTest::newRow("20 files") << 20 << 5 << "Processing: t.png" << QList<double>{5, 5, 5, 5} << QList<int>{5, 5, 5, 5};
    QTest::newRow("empty base text") << 3 << 33 << "" << QList<double>{33, 36, 39, 42} << QList<int>{33, 36, 39, 42};
}

void TestWaitingNote::waitingNote()
{
    QFETCH(int, files);
    QFETCH(int, start);
    QFETCH(QString, base);
    QFETCH(QList<double>, creep);
    QFETCH(QList<int>, shown);

    RunProgress progress;
    progress.setValue(start);
    progress.setText(base);
    QMap<int, Seen> seen;

    for (int passes = 1; passes <= 510; ++passes) {
        WaitingNote::showPass(progress, base, start, files, passes);
        seen.insert(passes, {progress.text(), progress.value(), progress.shownPercent()});
    }
    WaitingNote::showEnd(progress, base);

    QCOMPARE(seen.value(49).text, base);
    QCOMPARE(seen.value(49).value, double(start));
    const QString note = base.isEmpty() ? QString() : base + QLatin1String(", ");
    QCOMPARE(seen.value(50).text, note + QLatin1String("Please wait.. 0"));
    QCOMPARE(seen.value(51).text, note + QLatin1String("Please wait.. 1"));
    QCOMPARE(seen.value(351).text, note + QLatin1String("Please wait.. 301"));
    QCOMPARE(seen.value(50).value, creep.at(0));
    QCOMPARE(seen.value(199).value, creep.at(0));
    QCOMPARE(seen.value(200).value, creep.at(1));
    QCOMPARE(seen.value(350).value, creep.at(2));
    QCOMPARE(seen.value(500).value, creep.at(3));
    const QList<int> passes = {50, 200, 350, 500};
    for (int i = 0; i < passes.size(); ++i)
        QCOMPARE(seen.value(passes.at(i)).shown, shown.at(i));
    QCOMPARE(progress.text(), base.isEmpty() ? QStringLiteral("Progress Bar") : base);
    QCOMPARE(progress.value(), creep.at(3)); // the end leaves the value where it is
}

QTEST_MAIN(TestWaitingNote)
#include "tst_waitingnote.moc"
