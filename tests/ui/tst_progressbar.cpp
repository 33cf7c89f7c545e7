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
    progress.setValue(value);
    progress.setText(QStringLiteral("Processing: a.png"));
    QCOMPARE(bar.value(), shown);
    QCOMPARE(bar.text(), QStringLiteral("Processing: a.png"));
}

QTEST_MAIN(TestProgressBar)
#include "tst_progressbar.moc"
