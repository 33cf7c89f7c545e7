#include "services/conversion/runprogress.h"
#include "ui/progressbar.h"

#include <QtTest>

// The bar shows the run's progress as it changes: the value rounded, never past the end,
// and the run's own text instead of a percentage.
class TestProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void showsTheProgress_data();
    void showsTheProgress();
    void followsAtMostOncePerInterval();
};

void TestProgressBar::showsTheProgress_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("a third") << 100.0 / 3.0 << 33;
    QTest::newRow("half to even, down") << 12.5 << 12;
    QTest::newRow("half to even, up") << 13.5 << 14;
    QTest::newRow("the end") << 100.0 << 100;
    QTest::newRow("past the end") << 102.5 << 100;
}

void TestProgressBar::showsTheProgress()
{
    QFETCH(double, value);
    QFETCH(int, shown);
    RunProgress progress;
    ProgressBar bar;
    bar.setModel(progress);
    QSignalSpy refreshed(&bar, &QProgressBar::valueChanged);
    progress.setText(QStringLiteral("Processing: a.png"));
    progress.setValue(value);
    QVERIFY(refreshed.wait());
    QCOMPARE(bar.value(), shown);
    QCOMPARE(bar.text(), QStringLiteral("Processing: a.png"));
}

// Many changes in a moment are painted once; the first after a quiet spell and the return to
// rest show at once, and nothing stale follows the return to rest.
void TestProgressBar::followsAtMostOncePerInterval()
{
    RunProgress progress;
    ProgressBar bar;
    bar.setModel(progress);
    QSignalSpy refreshed(&bar, &QProgressBar::valueChanged);

    progress.setValue(10);
    QCOMPARE(bar.value(), 10);
    progress.setText(QStringLiteral("Processing: a.png"));
    progress.setValue(20);
    progress.setText(QStringLiteral("Processing: b.png"));
    progress.setValue(30);
    QCOMPARE(bar.value(), 10);
    QCOMPARE(bar.text(), RunProgress::idleText());

    QVERIFY(refreshed.wait());
    QCOMPARE(refreshed.count(), 2); // 10 at once, then 30 for the rest together
    QCOMPARE(bar.value(), 30);
    QCOMPARE(bar.text(), QStringLiteral("Processing: b.png"));

    progress.setValue(40);
    progress.reset();
    QCOMPARE(bar.value(), 0);
    QCOMPARE(bar.text(), RunProgress::idleText());
    QVERIFY(!refreshed.wait(3 * ProgressBar::RefreshInterval));
    QCOMPARE(bar.value(), 0);
}

QTEST_MAIN(TestProgressBar)
#include "tst_progressbar.moc"
