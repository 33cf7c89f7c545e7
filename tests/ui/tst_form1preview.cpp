#include "conversiontestkit.h"
#include "previewtestkit.h"

#include "services/conversion/conversionrun.h"
#include "services/filelist/filelistmodel.h"
#include "support/testhelpers.h"
#include "support/userpermissions.h"
#include "ui/filelistview.h"
#include "ui/form1.h"
#include "ui/previewpane.h"
#include "ui/previewwindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScreen>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

#include <optional>

using namespace ConversionTestKit;
using namespace PreviewTestKit;
using TestHelpers::control;

namespace {

// The main window after its start-up, shown, in a sandbox with its own temporary folder.
class PreviewSession
{
public:
    explicit PreviewSession(const Sandbox &sandbox)
        : form(dialogs)
        , m_tmpdir("TMPDIR", QFile::encodeName(sandbox.makeFolder(QStringLiteral("tmp"))))
    {
        form.Form_Load();
        form.conversionRun()->setParallelJobs(1);
        dialogs.calls.clear();
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("main window not shown");
    }

    ScriptedDialogs dialogs;
    Form1 form;

    FileListView *list() const { return form.listView(); }
    PreviewWindow *preview() { return control<PreviewWindow>(form, "previewWindow"); }
    PreviewPane *pane(const char *name) { return control<PreviewPane>(*preview(), name); }
    QString label(const char *name) { return control<QLabel>(*preview(), name)->text(); }

    void add(const QStringList &paths) { list()->fileModel()->append(paths); }
    QPoint centreOf(int position) const
    {
        return list()->visualRect(list()->model()->index(position - 1, 0)).center();
    }
    void select(int position) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, centreOf(position)); }

    // Opens the preview of the entry at this position, by the list's menu or by Space, and
    // returns when the preview shows it or why it cannot.
    void open(int position, const QString &how)
    {
        QSignalSpy updated(preview(), &PreviewWindow::updated);
        if (how == QLatin1String("menu")) {
            QVERIFY(TestHelpers::chooseFromContextMenu(list()->viewport(), centreOf(position), "previewAction"));
        } else {
            select(position);
            QTest::keyClick(list(), Qt::Key_Space);
        }
        // A file that cannot even be opened is shown at once.
        QVERIFY(!updated.isEmpty() || updated.wait(60000));
    }
    // Makes a change and returns when the preview has followed it.
    template<typename Change>
    void followed(Change change)
    {
        QSignalSpy updated(preview(), &PreviewWindow::updated);
        change();
        QVERIFY(updated.wait(60000));
    }

    // The count of transparent pixels the preview shows; -1 when it shows none.
    qint64 shownCount()
    {
        static const QRegularExpression number(QStringLiteral("^(\\S+) of "));
        const QRegularExpressionMatch match = number.match(label("transparentCount"));
        bool ok = false;
        const qint64 count = match.hasMatch() ? QLocale().toLongLong(match.captured(1), &ok) : -1;
        return ok ? count : -1;
    }

private:
    ScopedEnv m_tmpdir;
};

// What ImageMagick's command line makes of the picture with this colour and tolerance: its
// number of fully transparent pixels.
qint64 commandLineCount(const Sandbox &sandbox, const QString &picture, const QString &colour, int tolerance)
{
    const QString out = sandbox.path(QStringLiteral("command-line.png"));
    if (!runImageMagick({picture, QStringLiteral("-fuzz"), QString::number(tolerance) + QLatin1Char('%'),
                         QStringLiteral("-transparent"), colour, out}))
        return -2;
    return transparentPixelCount(out);
}

void wheel(QWidget *widget, const QPointF &at, int notches)
{
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The preview window of the main window: it opens from the list's menu and from Space, shows
// what "Start Converting" writes, follows the choices, picks colours from the original, and
// tells why a file cannot be previewed.
class TestForm1Preview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opens_data();
    void opens();
    void countMatchesRun();
    void followsChoices_data();
    void followsChoices();
    void eyedropper();
    void eyedropperAtFullDepth();
    void stepsThroughFrames_data();
    void stepsThroughFrames();
    void fitsTheScreen();
    void clearingTheListClosesIt();
    void zoomAndMoveKeepPixelsUnderPointer();
    void reasonShown_data();
    void reasonShown();
    void openContainingFolder();
};

void TestForm1Preview::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

void TestForm1Preview::opens_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("list's menu") << "menu";
    QTest::newRow("Space") << "space";
}

// One preview window, reused: asking for another entry shows that entry in the same window,
// fitted and counted; closing the main window closes it.
void TestForm1Preview::opens()
{
    QFETCH(QString, how);
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString logo = sandbox.path(QStringLiteral("logo.png"));
    const QString small = sandbox.path(QStringLiteral("small.png"));
    QVERIFY(drawLogo(logo, QStringLiteral("white"), QStringLiteral("#3a7bd5")));
    QVERIFY(drawImage(small, QStringLiteral("white")));
    session.add({small, logo});
    QVERIFY(!session.preview()->isVisible());

    session.open(2, how);
    PreviewWindow *preview = session.preview();
    QVERIFY(preview->isVisible());
    QVERIFY(preview->isWindow());
    QCOMPARE(preview->file(), logo);
    QCOMPARE(session.label("previewFile"), logo);
    QCOMPARE(session.pane("originalView")->image().size(), QSize(64, 48));
    QCOMPARE(session.pane("resultView")->image().size(), QSize(64, 48));
    QVERIFY(session.pane("originalView")->isFitted());
    QCOMPARE(session.shownCount(), commandLineCount(sandbox, logo, QStringLiteral("white"), 0));

    session.open(1, how);
    QCOMPARE(session.form.findChildren<PreviewWindow *>().size(), 1);
    QCOMPARE(session.preview(), preview);
    QCOMPARE(preview->file(), small);
    QCOMPARE(session.pane("resultView")->image().size(), QSize(6, 4));
    QCOMPARE(session.shownCount(), 20); // all but the 2 x 2 patch

    session.form.close();
    QVERIFY(!preview->isVisible());
}

// The count the preview shows is the number of fully transparent pixels in the file that
// "Start Converting" writes with the same choices: a JPEG photo, written as PNG, at 10 %.
void TestForm1Preview::countMatchesRun()
{
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QString photo = sandbox.path(QStringLiteral("photo.jpg"));
    QVERIFY(drawLogo(photo, QStringLiteral("white"), QStringLiteral("#3a7bd5")));
    session.add({photo});
    control<QLineEdit>(session.form, "Text1")->setText(out + QLatin1Char('/'));
    control<QSpinBox>(session.form, "Spin1")->setValue(10);
    QCOMPARE(control<QComboBox>(session.form, "Combo1")->currentText(), QStringLiteral("White"));

    QSignalSpy finished(session.form.conversionRun(), &ConversionRun::finished);
    control<QPushButton>(session.form, "PushButton8")->click();
    QVERIFY(finished.wait(300000));
    QVERIFY2(session.dialogs.messages().value(0).startsWith(QLatin1String("Done.")), qPrintable(session.dialogs.messages().value(0)));
    const qint64 written = transparentPixelCount(out + QLatin1String("/photo.png"));
    QVERIFY(written > 0);

    session.open(1, QStringLiteral("space"));
    QCOMPARE(session.shownCount(), written);
    const QString percent = QLocale().toString(100.0 * double(written) / (64 * 48), 'f', 1);
    QVERIFY2(session.label("transparentCount").contains(QStringLiteral("(%1 %)").arg(percent)),
             qPrintable(session.label("transparentCount")));
}

void TestForm1Preview::followsChoices_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("colour"); // as ImageMagick names it, after the change
    QTest::addColumn<int>("tolerance");  // after the change

    QTest::newRow("colour box") << "Combo1" << "blue" << 0;
    QTest::newRow("tolerance box") << "Spin1" << "white" << 20;
}

// While open, the preview renders again when the colour or the tolerance changes in the main
// window, and shows what the command line gives with the new choice.
void TestForm1Preview::followsChoices()
{
    QFETCH(QString, control);
    QFETCH(QString, colour);
    QFETCH(int, tolerance);

    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString logo = sandbox.path(QStringLiteral("logo.png"));
    QVERIFY(drawLogo(logo, QStringLiteral("white"), QStringLiteral("blue")));
    session.add({logo});
    session.open(1, QStringLiteral("menu"));
    const qint64 before = session.shownCount();
    QCOMPARE(before, commandLineCount(sandbox, logo, QStringLiteral("white"), 0));

    session.followed([&] {
        if (control == QLatin1String("Combo1"))
            TestHelpers::control<QComboBox>(session.form, "Combo1")->setCurrentIndex(1); // Blue
        else
            TestHelpers::control<QSpinBox>(session.form, "Spin1")->setValue(tolerance);
    });

    const qint64 expected = commandLineCount(sandbox, logo, colour, tolerance);
    QVERIFY(expected != before);
    QCOMPARE(session.shownCount(), expected);
    QVERIFY2(session.label("previewChoice").contains(QStringLiteral("%1 %").arg(tolerance)),
             qPrintable(session.label("previewChoice")));
}

// A click on the original makes that pixel's colour the custom colour: the colour box shows it,
// it is stored, and the preview shows it transparent.
void TestForm1Preview::eyedropper()
{
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString logo = sandbox.path(QStringLiteral("logo.png"));
    QVERIFY(drawLogo(logo, QStringLiteral("white"), QStringLiteral("#3a7bd5")));
    session.add({logo});
    session.open(1, QStringLiteral("menu"));

    PreviewPane *original = session.pane("originalView");
    session.followed([&] { QTest::mouseClick(original, Qt::LeftButton, {}, original->rect().center()); });

    QComboBox *colourBox = control<QComboBox>(session.form, "Combo1");
    QCOMPARE(colourBox->currentIndex(), 17);
    QCOMPARE(colourBox->currentText(), QStringLiteral("Custom (#3A7BD5)"));
    QCOMPARE(TestHelpers::stored("Custom Color"), QStringLiteral("#3a7bd5"));
    QCOMPARE(TestHelpers::stored("Combo1"), QStringLiteral("17"));
    QCOMPARE(session.shownCount(), commandLineCount(sandbox, logo, QStringLiteral("#3a7bd5"), 0));
    // The result pane shows the disc's centre transparent now.
    QCOMPARE(qAlpha(session.pane("resultView")->image().pixel(32, 24)), 0);
}

// A click on a picture of 16 bits a channel takes the pixel's colour at that depth: the clicked
// colour itself becomes transparent at tolerance 0, in the preview and in what "Start
// Converting" writes, and a colour one step of 65535 away stays.
void TestForm1Preview::eyedropperAtFullDepth()
{
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QString deep = sandbox.path(QStringLiteral("deep.png"));
    // The left half is the colour clicked; the right half is one step bluer.
    QVERIFY(runImageMagick({QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:#122D56879AA0"),
                            QStringLiteral("-fill"), QStringLiteral("#122D56879A9F"), QStringLiteral("-draw"),
                            QStringLiteral("rectangle 0,0 31,47"), QStringLiteral("-depth"), QStringLiteral("16"),
                            QStringLiteral("PNG48:") + deep}));
    session.add({deep});
    control<QLineEdit>(session.form, "Text1")->setText(out + QLatin1Char('/'));
    session.open(1, QStringLiteral("menu"));

    PreviewPane *original = session.pane("originalView");
    const QPointF paneCentre(original->width() / 2.0, original->height() / 2.0);
    const QPoint over = (paneCentre + (QPointF(16.5, 24.5) - QPointF(32, 24)) * original->fittingScale()).toPoint();
    session.followed([&] { QTest::mouseClick(original, Qt::LeftButton, {}, over); });

    QCOMPARE(TestHelpers::stored("Custom Color"), QStringLiteral("#122d56879a9f"));
    QCOMPARE(control<QComboBox>(session.form, "Combo1")->currentText(), QStringLiteral("Custom (#122D56879A9F)"));
    const QImage shown = session.pane("resultView")->image();
    QCOMPARE(shown.pixelColor(16, 24).alpha(), 0);
    QCOMPARE(shown.pixelColor(48, 24).alpha(), 255);
    QCOMPARE(session.shownCount(), 32 * 48);

    QSignalSpy finished(session.form.conversionRun(), &ConversionRun::finished);
    control<QPushButton>(session.form, "PushButton8")->click();
    QVERIFY(finished.wait(300000));
    QVERIFY2(session.dialogs.messages().value(0).startsWith(QLatin1String("Done.")),
             qPrintable(session.dialogs.messages().value(0)));
    QByteArray alphas;
    QVERIFY(runImageMagick({out + QLatin1String("/deep.png"), QStringLiteral("-format"),
                            QStringLiteral("%[fx:round(p{16,24}.a*65535)] %[fx:round(p{48,24}.a*65535)]"),
                            QStringLiteral("info:")},
                           &alphas));
    QCOMPARE(alphas.trimmed(), QByteArray("0 65535"));
}

void TestForm1Preview::stepsThroughFrames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("animated webp") << "anim.webp";
    QTest::newRow("tiff of three pages") << "anim.tiff";
}

// A picture of several frames shows a box that steps through them: each frame is shown with
// its own red square, and its own count; a change of colour keeps the frame. A picture of one
// frame shows no such box.
void TestForm1Preview::stepsThroughFrames()
{
    QFETCH(QString, name);
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString animation = sandbox.path(name);
    QVERIFY(drawAnimation(animation));
    const QString still = sandbox.path(QStringLiteral("still.png"));
    QVERIFY(drawLogo(still, QStringLiteral("white"), QStringLiteral("#3a7bd5")));
    session.add({animation, still});
    session.open(1, QStringLiteral("menu"));

    auto *frameBox = control<QSpinBox>(*session.preview(), "previewFrame");
    QVERIFY(frameBox->isVisible());
    QCOMPARE(frameBox->value(), 1);
    QCOMPARE(frameBox->maximum(), 3);
    for (const int frame : {3, 2}) {
        session.followed([&] { frameBox->setValue(frame); });
        QVERIFY2(session.label("transparentCount").contains(QStringLiteral("frame %1 of 3").arg(frame)),
                 qPrintable(session.label("transparentCount")));
        const QPoint square = animationSquare(frame - 1);
        QCOMPARE(session.pane("originalView")->image().pixelColor(square), QColor(Qt::red));
        QCOMPARE(session.pane("resultView")->image().pixelColor(square), QColor(Qt::red));
        QCOMPARE(session.pane("resultView")->image().pixelColor(animationSquare(0)).alpha(), 0);
        QCOMPARE(session.shownCount(), 40 * 30 - 9 * 9);
    }
    session.followed([&] { control<QComboBox>(session.form, "Combo1")->setCurrentIndex(12); }); // Red
    QCOMPARE(frameBox->value(), 2);
    QCOMPARE(session.shownCount(), 9 * 9);
    QCOMPARE(session.pane("resultView")->image().pixelColor(animationSquare(1)).alpha(), 0);

    session.open(2, QStringLiteral("menu"));
    QVERIFY(!frameBox->isVisible());
}

// The preview opens centred on the main window, no larger than the screen's available area, so
// every button (and the frame box of a picture of several frames) is within reach; the tests
// run this at the scale factors 1, 1.5 and 2.
void TestForm1Preview::fitsTheScreen()
{
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QRect available = session.form.screen()->availableGeometry();
    QRect main = session.form.frameGeometry();
    main.moveCenter(available.center());
    session.form.move(main.topLeft());
    const QString animation = sandbox.path(QStringLiteral("anim.gif"));
    QVERIFY(drawAnimation(animation));
    session.add({animation});
    session.open(1, QStringLiteral("menu"));

    PreviewWindow *preview = session.preview();
    const QRect window = preview->frameGeometry();
    QVERIFY2(available.contains(window), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                        .arg(window.x()).arg(window.y()).arg(window.width())
                                                        .arg(window.height()).arg(available.width()).arg(available.height())));
    const QPoint offCentre = window.center() - session.form.frameGeometry().center();
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1, qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    QList<QWidget *> controls;
    for (QAbstractButton *button : preview->findChildren<QAbstractButton *>())
        controls << button;
    controls << control<QSpinBox>(*preview, "previewFrame");
    for (QWidget *widget : controls) {
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
        const QRect reach(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        QVERIFY2(available.contains(reach) && preview->rect().contains(QRect(preview->mapFromGlobal(reach.topLeft()), reach.size())),
                 qPrintable(widget->objectName()));
    }
}

// Clearing the list closes the preview, and the pictures it showed are let go of.
void TestForm1Preview::clearingTheListClosesIt()
{
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString logo = sandbox.path(QStringLiteral("logo.png"));
    QVERIFY(drawLogo(logo, QStringLiteral("white"), QStringLiteral("#3a7bd5")));
    session.add({logo});
    session.open(1, QStringLiteral("menu"));
    QVERIFY(session.preview()->isVisible());
    QVERIFY(!session.pane("resultView")->image().isNull());

    control<QPushButton>(session.form, "PushButton4")->click();

    QCOMPARE(session.list()->fileModel()->count(), 0);
    QVERIFY(!session.preview()->isVisible());
    QVERIFY(session.pane("originalView")->image().isNull());
    QVERIFY(session.pane("resultView")->image().isNull());
}

// Zooming with the wheel keeps the pixel under the pointer where it is, and dragging moves the
// picture with the pointer; both panes show the same part. A picture with a red left quarter
// on blue: zoomed about any other point, or not moved, the click would pick the other colour.
void TestForm1Preview::zoomAndMoveKeepPixelsUnderPointer()
{
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString quarters = sandbox.path(QStringLiteral("quarters.png"));
    QVERIFY(runImageMagick({QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:blue"),
                            QStringLiteral("-fill"), QStringLiteral("red"), QStringLiteral("-draw"),
                            QStringLiteral("rectangle 0,0 15,47"), quarters}));
    session.add({quarters});
    session.open(1, QStringLiteral("menu"));
    PreviewPane *original = session.pane("originalView");
    PreviewPane *result = session.pane("resultView");

    // The pane point over the picture's pixel (8, 24) while the picture is fitted.
    const QPointF paneCentre(original->width() / 2.0, original->height() / 2.0);
    const QPoint over = (paneCentre + (QPointF(8.5, 24.5) - QPointF(32, 24)) * original->fittingScale()).toPoint();
    wheel(original, over, 5);
    QVERIFY(!original->isFitted());
    QVERIFY(original->scale() > 2 * original->fittingScale());
    QCOMPARE(result->scale(), original->scale());
    QCOMPARE(result->centre(), original->centre());
    QCOMPARE(session.label("zoomLevel"), QStringLiteral("%1 %").arg(QLocale().toString(qRound(original->scale() * 100))));
    session.followed([&] { QTest::mouseClick(original, Qt::LeftButton, {}, over); });
    QCOMPARE(TestHelpers::stored("Custom Color"), QStringLiteral("#ff0000"));

    // Dragged left by 12 picture pixels, the pixel (20, 24) comes under the pointer.
    const int distance = qRound(12 * original->scale());
    QTest::mousePress(original, Qt::LeftButton, {}, over);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(original, over - QPoint(distance * step / 4, 0));
    QTest::mouseRelease(original, Qt::LeftButton, {}, over - QPoint(distance, 0));
    QCOMPARE(TestHelpers::stored("Custom Color"), QStringLiteral("#ff0000")); // a drag picks nothing
    QCOMPARE(result->centre(), original->centre());
    session.followed([&] { QTest::mouseClick(original, Qt::LeftButton, {}, over); });
    QCOMPARE(TestHelpers::stored("Custom Color"), QStringLiteral("#0000ff"));

    QTest::mouseClick(control<QPushButton>(*session.preview(), "zoomFit"), Qt::LeftButton);
    QVERIFY(original->isFitted() && result->isFitted());
}

void TestForm1Preview::reasonShown_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not a picture") << "not a picture" << "not a picture in a format Vitrello converts";
    QTest::newRow("unreadable") << "unreadable" << "cannot read the file: Permission denied";
    QTest::newRow("gone since it was listed") << "gone" << "file not found";
}

// A file that cannot be rendered shows the reason in the window, and nothing of the file
// previewed before stays on show.
void TestForm1Preview::reasonShown()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);

    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString good = sandbox.path(QStringLiteral("good.png"));
    QVERIFY(drawLogo(good, QStringLiteral("white"), QStringLiteral("#3a7bd5")));
    const QString bad = sandbox.writeFile(QStringLiteral("bad.png"), "This is a text, not a picture.\n");
    session.add({good, bad});
    session.open(1, QStringLiteral("menu"));
    QVERIFY(session.shownCount() > 0);

    std::optional<UserPermissions> permissions;
    if (fault == QLatin1String("unreadable")) {
        QVERIFY(QFile::setPermissions(bad, QFileDevice::WriteOwner));
        permissions.emplace();
        if (!permissions->apply())
            QSKIP("file permissions cannot be shown to root here");
    } else if (fault == QLatin1String("gone")) {
        QVERIFY(QFile::remove(bad));
    }
    session.open(2, QStringLiteral("menu"));

    const QString message = session.label("previewMessage");
    QVERIFY2(message.contains(QLatin1String("cannot be previewed")) && message.contains(reason), qPrintable(message));
    QCOMPARE(session.label("transparentCount"), QString());
    QVERIFY(session.pane("originalView")->image().isNull());
    QVERIFY(session.pane("resultView")->image().isNull());
}

// "Open Containing Folder" hands the entry's folder to the desktop.
void TestForm1Preview::openContainingFolder()
{
    Sandbox sandbox;
    PreviewSession session(sandbox);
    const QString folder = sandbox.makeFolder(QStringLiteral("pictures"));
    session.add({folder + QLatin1String("/a.png")});

    QVERIFY(TestHelpers::chooseFromContextMenu(session.list()->viewport(), session.centreOf(1), "openFolderAction"));

    QCOMPARE(session.dialogs.openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(!session.preview()->isVisible());
}

QTEST_MAIN(TestForm1Preview)
#include "tst_form1preview.moc"
