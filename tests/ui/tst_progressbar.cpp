#include "services/conversion/runprogress.h"
#include "services/conversion/waitingnote.h"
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
    void longTextFitsOneLine_data();
    void longTextFitsOneLine();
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

void TestProgressBar::longTextFitsOneLine_data()
{
    const QString longName = QString(120, QLatin1Char('n')) + QStringLiteral(" the end.png");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    QTest::newRow("long name") << 480 << "Processing: " + longName << "Processing: nnn" << "nnn the end.png";
    QTest::newRow("long name, long wait") << 200 << WaitingNote::text("Processing: " + longName, 50 + 1234)
                                          << "Proc" << "png, Please wait.. 1234";
    QTest::newRow("name that reads like the note")
        << 200 << WaitingNote::text("Processing: Please wait.. 7 " + longName, 50 + 3) << "Proc"
        << "png, Please wait.. 3";
    QTest::newRow("line breaks in the name") << 480 << WaitingNote::text("Processing: a\nb\r\u2028c" + longName, 50)
                                             << "Processing: a b  c" << "end.png, Please wait.. 0";
    QTest::newRow("short text stays whole") << 480 << WaitingNote::text("Processing: a\nb.png", 60)
                                            << "Processing: a b.png, Please wait.. 10"
                                            << "Processing: a b.png, Please wait.. 10";
}

// A name longer than the bar gives way in the middle; the start of the text, the end of the
// name and the whole note of a long wait stay, on one line.
void TestProgressBar::longTextFitsOneLine()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    RunProgress progress;
    ProgressBar bar;
    bar.resize(width, 27);
    bar.setModel(progress);
    progress.setText(text);
    const QString shown = bar.text();
    QVERIFY2(shown.startsWith(start), qPrintable(shown));
    QVERIFY2(shown.endsWith(end), qPrintable(shown));
    QVERIFY2(bar.fontMetrics().horizontalAdvance(shown) <= bar.width(), qPrintable(shown));
    for (const QChar c : shown)
        QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Separator_Line, qPrintable(shown));
}

QTEST_MAIN(TestProgressBar)
#include "tst_progressbar.moc"
