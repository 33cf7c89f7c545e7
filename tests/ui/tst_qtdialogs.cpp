#include "ui/qtdialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The real boxes: what they show of a message text, and what the colour chooser gives back.
class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void shownText();
    void colourChooser_data();
    void colourChooser();
    void detailedMessage_data();
    void detailedMessage();
};

void TestQtDialogs::shownText()
{
    // The box shows the lone carriage returns of an error report as line breaks; the composed
    // text keeps them.
    QCOMPARE(QtDialogs::displayText(QStringLiteral("D\r\nin X at line 5\r\rPlease")),
             QStringLiteral("D\nin X at line 5\n\nPlease"));
}

void TestQtDialogs::colourChooser_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QColor>("pick"); // an invalid colour cancels
    QTest::addColumn<QColor>("shownFirst");
    QTest::addColumn<QString>("answer");
    QTest::newRow("picked") << "#3A7BD5" << QColor(0x12, 0xab, 0xef) << QColor(0x3a, 0x7b, 0xd5) << "#12abef";
    QTest::newRow("no custom colour yet") << "" << QColor(Qt::black) << QColor(Qt::white) << "#000000";
    QTest::newRow("cancelled") << "#3a7bd5" << QColor() << QColor(0x3a, 0x7b, 0xd5) << "";
}

// The chooser opens at the custom colour and hands back "#rrggbb" in lower case, the form
// the settings keep; Cancel gives nothing.
void TestQtDialogs::colourChooser()
{
    QFETCH(QString, initial);
    QFETCH(QColor, pick);
    QFETCH(QColor, shownFirst);
    QFETCH(QString, answer);

    QtDialogs dialogs;
    QColor shown;
    QString title;
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        shown = chooser->currentColor();
        title = chooser->windowTitle();
        if (pick.isValid()) {
            chooser->setCurrentColor(pick);
            chooser->accept();
        } else {
            chooser->reject();
        }
    });
    QCOMPARE(dialogs.chooseColour(QStringLiteral("Custom Color"), initial), answer);
    QCOMPARE(shown, shownFirst);
    QCOMPARE(title, QStringLiteral("Custom Color"));
}

void TestQtDialogs::detailedMessage_data()
{
    QTest::addColumn<bool>("pressAction");
    QTest::newRow("OK") << false;
    QTest::newRow("second button") << true;
}

// A box with details: Ctrl+C copies its text and its details alike; its second button is
// told apart from OK.
void TestQtDialogs::detailedMessage()
{
    QFETCH(bool, pressAction);

    QtDialogs dialogs;
    QString copied;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        QApplication::clipboard()->clear();
        QTest::keyClick(box->focusWidget(), Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        for (QAbstractButton *button : box->buttons()) {
            buttons.append(button->text());
            if (box->buttonRole(button) == (pressAction ? QMessageBox::ActionRole : QMessageBox::AcceptRole))
                button->click();
        }
    });
    const bool answer = dialogs.showDetailedMessage(QStringLiteral("Vitrello"), QStringLiteral("Done.\r\rfirst: gone"),
                                                    QStringLiteral("first: gone\nlast: broken"),
                                                    QStringLiteral("Keep only these"));

    QCOMPARE(answer, pressAction);
    QVERIFY(buttons.contains(QStringLiteral("Keep only these")));
    QVERIFY2(copied.contains(QStringLiteral("Done.\n\nfirst: gone")), qPrintable(copied));
    QVERIFY2(copied.contains(QStringLiteral("first: gone\nlast: broken")), qPrintable(copied));
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
