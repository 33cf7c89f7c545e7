#include "conversiontestkit.h"
#include "previewtestkit.h"
#include "services/preview/previewrenderer.h"

#include <QFile>
#include <QtTest>

using namespace ConversionTestKit;
using namespace PreviewTestKit;

namespace {

PreviewRenderer::Rendering renderingAt(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<PreviewRenderer::Rendering>();
}

// The colour made transparent exactly, and no other choice.
Recipe plainKey(const char *colour)
{
    Recipe recipe;
    recipe.colour = colour;
    return recipe;
}

} // namespace

// The preview's renderer: what it shows is what a run writes, decoded and converted by the
// same converter program, and a newer render replaces an older one.
class TestPreviewRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesRun_data();
    void matchesRun();
    void stepsThroughFrames_data();
    void stepsThroughFrames();
    void newerRenderReplacesOlder();
    void changedFileIsDecodedAgain();
};

void TestPreviewRenderer::initTestCase()
{
    if (imageMagick().isEmpty())
        QSKIP("ImageMagick's converter is not installed (package imagemagick)");
}

void TestPreviewRenderer::matchesRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("colour"); // as the colour box labels it, or the custom "#rrggbb"
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QString>("resultName");
    QTest::addColumn<int>("frames");

    QTest::newRow("anti-aliased png, exact") << "logo.png" << "white" << "#3a7bd5" << "White" << 0 << "logo.png" << 1;
    // ImageMagick writes this result as 16-bit RGB with blue as the transparent colour key, a
    // PNG that Qt misreads.
    QTest::newRow("png, the disc's colour") << "logo.png" << "white" << "blue" << "Blue" << 0 << "logo.png" << 1;
    // The run writes a JPEG's result as PNG; the preview must show those pixels, not a JPEG's.
    QTest::newRow("jpeg, tolerance 10") << "photo.jpg" << "white" << "#3a7bd5" << "White" << 10 << "photo.png" << 1;
    QTest::newRow("bmp, custom colour, tolerance 5")
        << "logo.bmp" << "#3a7bd5" << "white" << "#3a7bd5" << 5 << "logo.bmp" << 1;
    // An alpha of 1 in 65535 is not transparent, though it is 0 at 8 bits.
    QTest::newRow("16-bit png, all but transparent edge")
        << "deep.png" << "white" << "#3a7bd5" << "White" << 10 << "deep.png" << 1;
    // Several frames do not fit in the PNG the preview asks for first.
    QTest::newRow("optimised gif of three frames") << "anim.gif" << "white" << "" << "White" << 0 << "anim.gif" << 3;
    QTest::newRow("tiff of three pages") << "anim.tiff" << "white" << "" << "White" << 0 << "anim.tiff" << 3;
}

// The preview's result is pixel for pixel the first frame of what "Start Converting" writes for
// the same file and choices, its count of transparent pixels is ImageMagick's count in that
// file, and its original is the picture as ImageMagick decodes it.
void TestPreviewRenderer::matchesRun()
{
    QFETCH(QString, name);
    QFETCH(QString, background);
    QFETCH(QString, shape);
    QFETCH(QString, colour);
    QFETCH(int, tolerance);
    QFETCH(QString, resultName);
    QFETCH(int, frames);

    Sandbox sandbox;
    const QString in = sandbox.makeFolder(QStringLiteral("in"));
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    const QString input = in + QLatin1Char('/') + name;
    if (name.startsWith(QLatin1String("anim.")))
        QVERIFY(drawAnimation(input));
    else
        QVERIFY(drawLogo(input, background, shape, name == QLatin1String("deep.png")));

    RunModels models(sandbox);
    models.addFiles({input});
    models.saveInto(out + QLatin1Char('/'));
    models.chooseColour(colour);
    models.choices.setTolerance(tolerance);
    models.start();
    QCOMPARE(models.dialogs.messages().size(), 1);
    QVERIFY2(models.dialogs.messages().first().startsWith(QLatin1String("Done.")), qPrintable(models.messages().first()));
    QVERIFY2(!models.dialogs.messages().first().contains(QLatin1String("failed")), qPrintable(models.messages().first()));
    const QString written = out + QLatin1Char('/') + resultName;
    const qint64 expectedCount = transparentPixelCount(written);
    QVERIFY(expectedCount > 0);

    PreviewRenderer renderer;
    QSignalSpy rendered(&renderer, &PreviewRenderer::rendered);
    QSignalSpy failed(&renderer, &PreviewRenderer::failed);
    renderer.render(input, models.choices.recipe());
    QVERIFY(rendered.wait(60000));
    QCOMPARE(failed.count(), 0);
    const PreviewRenderer::Rendering rendering = renderingAt(rendered, 0);

    QCOMPARE(rendering.path, input);
    QCOMPARE(rendering.frames, frames);
    const QString shownOriginal = sandbox.path(QStringLiteral("shown-original.png"));
    QVERIFY(rendering.original.save(shownOriginal));
    QCOMPARE(imageMagickDifference(shownOriginal, input), QString());

    QCOMPARE(rendering.transparentPixels, expectedCount);
    QVERIFY(rendering.transparentPixels < qint64(rendering.result.width()) * rendering.result.height());
    const QString shownResult = sandbox.path(QStringLiteral("shown-result.png"));
    QVERIFY(rendering.result.save(shownResult));
    QCOMPARE(imageMagickDifference(shownResult, written), QString());
}

void TestPreviewRenderer::stepsThroughFrames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("optimised gif") << "anim.gif";
    QTest::newRow("animated webp") << "anim.webp";
    QTest::newRow("tiff of three pages") << "anim.tiff";
}

// Every frame of a picture of several frames can be shown, as it shows in the animation (the
// frames an optimised one stores are only what changes): the original has that frame's red
// square alone, the result has it alone on transparent, and the count is that frame's. A frame
// asked for while another is still being read back replaces it.
void TestPreviewRenderer::stepsThroughFrames()
{
    QFETCH(QString, name);
    Sandbox sandbox;
    const QString path = sandbox.path(name);
    QVERIFY(drawAnimation(path));

    PreviewRenderer renderer;
    QSignalSpy rendered(&renderer, &PreviewRenderer::rendered);
    QSignalSpy failed(&renderer, &PreviewRenderer::failed);
    for (const int frame : {2, 0, 1}) {
        renderer.render(path, plainKey("white"), frame);
        QVERIFY(rendered.wait(60000));
        const PreviewRenderer::Rendering rendering = renderingAt(rendered, rendered.count() - 1);
        QCOMPARE(rendering.frame, frame);
        QCOMPARE(rendering.frames, 3);
        QCOMPARE(rendering.transparentPixels, 40 * 30 - 9 * 9);
        for (int square = 0; square < 3; ++square) {
            const QPoint at = animationSquare(square);
            const QColor original = rendering.original.pixelColor(at);
            const QColor result = rendering.result.pixelColor(at);
            if (square == frame) {
                QCOMPARE(original, QColor(Qt::red));
                QCOMPARE(result, QColor(Qt::red));
            } else {
                QCOMPARE(original, QColor(Qt::white));
                QCOMPARE(result.alpha(), 0);
            }
        }
    }

    renderer.render(path, plainKey("white"), 0);
    renderer.render(path, plainKey("white"), 2);
    QVERIFY(rendered.wait(60000));
    QCOMPARE(renderingAt(rendered, rendered.count() - 1).frame, 2);
    // Nothing of the dropped read comes later: the next signal is the next render's.
    const int before = rendered.count();
    renderer.render(path, plainKey("red"), 1);
    QVERIFY(rendered.wait(60000));
    QCOMPARE(rendered.count(), before + 1);
    const PreviewRenderer::Rendering red = renderingAt(rendered, before);
    QCOMPARE(red.frame, 1);
    QCOMPARE(red.result.pixelColor(animationSquare(1)).alpha(), 0);
    QCOMPARE(red.transparentPixels, 9 * 9);
    QCOMPARE(failed.count(), 0);
}

// A render asked for while another is at work replaces it: the older one's result never
// arrives, neither before nor instead of the newer one.
void TestPreviewRenderer::newerRenderReplacesOlder()
{
    Sandbox sandbox;
    // Big enough that its conversion is still at work when the next render is asked for.
    const QString large = sandbox.path(QStringLiteral("large.png"));
    QVERIFY(runImageMagick({QStringLiteral("-size"), QStringLiteral("2500x2500"), QStringLiteral("plasma:"), large}));
    const QString small = sandbox.path(QStringLiteral("small.png"));
    QVERIFY(drawLogo(small, QStringLiteral("white"), QStringLiteral("#3a7bd5")));

    PreviewRenderer renderer;
    QSignalSpy rendered(&renderer, &PreviewRenderer::rendered);
    QSignalSpy failed(&renderer, &PreviewRenderer::failed);
    renderer.render(large, plainKey("white"));
    QVERIFY(renderer.isRendering());
    renderer.render(small, plainKey("white"));
    QVERIFY(rendered.wait(60000));

    QCOMPARE(rendered.count(), 1);
    QCOMPARE(renderingAt(rendered, 0).path, small);
    QCOMPARE(renderingAt(rendered, 0).result.size(), QSize(64, 48));
    QCOMPARE(failed.count(), 0);
    // The renderer goes on working after the replaced converter was ended.
    renderer.render(small, plainKey("#3a7bd5"));
    QVERIFY(rendered.wait(60000));
    QCOMPARE(rendered.count(), 2);
    QCOMPARE(failed.count(), 0);
}

// The original is kept while only the colour changes, but a file written anew since is
// decoded anew: the preview never shows an older picture under the file's name.
void TestPreviewRenderer::changedFileIsDecodedAgain()
{
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("logo.png"));
    QVERIFY(drawLogo(path, QStringLiteral("white"), QStringLiteral("#3a7bd5")));

    PreviewRenderer renderer;
    QSignalSpy rendered(&renderer, &PreviewRenderer::rendered);
    renderer.render(path, plainKey("white"));
    QVERIFY(rendered.wait(60000));
    QCOMPARE(renderingAt(rendered, 0).original.pixelColor(32, 24), QColor(0x3a, 0x7b, 0xd5));

    QVERIFY(drawLogo(path, QStringLiteral("white"), QStringLiteral("#d53a7b")));
    renderer.render(path, plainKey("white"));
    QVERIFY(rendered.wait(60000));
    QCOMPARE(renderingAt(rendered, 1).original.pixelColor(32, 24), QColor(0xd5, 0x3a, 0x7b));
    QCOMPARE(renderingAt(rendered, 1).result.pixelColor(32, 24), QColor(0xd5, 0x3a, 0x7b));
}

QTEST_GUILESS_MAIN(TestPreviewRenderer)
#include "tst_previewrenderer.moc"
