#include "ui/qtdialogs.h"

#include <QtTest>

// The real boxes: what they show of a message text.
class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void shownText();
};

void TestQtDialogs::shownText()
{
    // The box shows the lone carriage returns of an error report as line breaks; the composed
    // text keeps them.
    QCOMPARE(QtDialogs::displayText(QStringLiteral("D\r\nin X at line 5\r\rPlease")),
             QStringLiteral("D\nin X at line 5\n\nPlease"));
}

QTEST_GUILESS_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
