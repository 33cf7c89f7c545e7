/*
 * Checks how an application error is worded and shown, and how a guard runs numbered steps so that
 * a failing step is reported and later steps still run. ScriptedDialogs records each dialog call
 * instead of showing it, so titles, icons and texts can be compared afterwards. The title rows
 * check that a long name is cut after whole words to at most forty characters.
 */
#include "core/appinfo.h"
#include "core/errorreport.h"
#include "core/stepguard.h"
#include "support/scripteddialogs.h"

#include <QtTest>

class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void composedText();
    void reportBox();
    void guardContinuation();
    void applicationTitle_data();
    void applicationTitle();
};

void TestErrorReport::composedText()
{
    // The location ends with a space, and the expected text has just one space before "at line",
    // so none is added between them.
    const QString text = ComposeApplicationError(QStringLiteral("in Glassmere2021/08/31.Form1.Form_Load "), 136,
                                                 QStringLiteral("Something went wrong"));
    QCOMPARE(text, QStringLiteral("Something went wrong\r\nin Glassmere2021/08/31.Form1.Form_Load at line 136\r\r"
                                  "Please email screenshot of this message to ")
                       + AppInfo::supportAddress());
    QVERIFY(!AppInfo::supportAddress().isEmpty());
    // One CRLF separates the description from the location, and two bare carriage returns come
    // before the support line, giving the three counted here.
    QCOMPARE(text.count(QLatin1Char('\n')), 1);
    QCOMPARE(text.count(QLatin1Char('\r')), 3);
}

void TestErrorReport::reportBox()
{
    ScriptedDialogs dialogs;
    ReportApplicationError(dialogs, QStringLiteral("in L "), 100, QStringLiteral("D"));
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls.first().title, QStringLiteral("Application Error"));
    QCOMPARE(dialogs.calls.first().icon, Dialogs::Icon::Warning);
    QVERIFY(dialogs.calls.first().text.startsWith(QLatin1String("D\r\nin L at line 100\r\r")));
}

void TestErrorReport::guardContinuation()
{
    auto at = [](int line) { return ReportPoint{"in Test.Handler ", line}; };
    ScriptedDialogs dialogs;
    StepGuard guard(dialogs);
    QStringList ran;
    auto failingRoutine = [&] {
        ran << QStringLiteral("routine start");
        throw StepError(QStringLiteral("routine failed"));
        ran << QStringLiteral("routine end"); // never reached
    };

    // run returns true when the step finishes and false when it throws; a throw is reported and
    // ends only that step.
    QVERIFY(guard.run(at(100), [&] { ran << QStringLiteral("100"); }));
    // The rest of a failing step is skipped; the next step runs.
    QVERIFY(!guard.run(at(102), [&] {
        ran << QStringLiteral("102 before");
        throw StepError(QStringLiteral("first failure"));
    }));
    // A failure inside a called routine reports the calling step's number.
    guard.run(at(104), failingRoutine);
    // A failing test of a conditional runs its first branch, and only that one.
    if (guard.test(at(106), [&]() -> bool { throw StepError(QStringLiteral("test failed")); }))
        guard.run(at(108), [&] { ran << QStringLiteral("first branch"); });
    else
        guard.run(at(110), [&] { ran << QStringLiteral("second branch"); });
    // A test that works decides as usual.
    if (guard.test(at(112), [] { return false; }))
        guard.run(at(114), [&] { ran << QStringLiteral("wrong branch"); });
    else
        guard.run(at(116), [&] { ran << QStringLiteral("else branch"); });
    // Other exceptions are reported with their own message too.
    guard.run(at(118), [] { throw std::runtime_error("plain failure"); });

    // Step 102 stops at its throw, 104 stops inside the routine, test 106 throws and so takes the
    // first branch, and test 112 returns false and takes the else branch.
    QCOMPARE(ran, (QStringList{"100", "102 before", "routine start", "first branch", "else branch"}));
    const QStringList messages = dialogs.messages();
    // One report each for 102, 104, 106 and 118; a std::runtime_error is worded like a StepError,
    // from its own message.
    QCOMPARE(messages.size(), 4);
    QVERIFY(messages.at(0).startsWith(QLatin1String("first failure\r\nin Test.Handler at line 102\r\r")));
    QVERIFY(messages.at(1).startsWith(QLatin1String("routine failed\r\nin Test.Handler at line 104\r\r")));
    QVERIFY(messages.at(2).startsWith(QLatin1String("test failed\r\nin Test.Handler at line 106\r\r")));
    QVERIFY(messages.at(3).startsWith(QLatin1String("plain failure\r\nin Test.Handler at line 118\r\r")));
}

void TestErrorReport::applicationTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("short") << "Vitrello" << "Vitrello";
    QTest::newRow("exactly 40") << QString(40, QLatin1Char('a')) << QString(40, QLatin1Char('a'));
    // Words are added while they fit: "batch" ends at character 37 and " tool" would reach 42, so
    // the title stops at 37.
    QTest::newRow("whole words go") << "Vitrello the transparent colour batch tool for everyone"
                                    << "Vitrello the transparent colour batch";
}

void TestErrorReport::applicationTitle()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QCOMPARE(AppInfo::titleFromName(name), title);
    QCOMPARE(AppInfo::applicationTitle(), QStringLiteral("Vitrello"));
}

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
