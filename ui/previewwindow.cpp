/*
 * A window of its own that shows a file's original beside what the current choices make of it, and
 * lets the user zoom, move, step through frames and pick a colour. showFile resets the panes and
 * the view and calls render, which hands the path, the recipe and the frame to the renderer;
 * onRendered or onFailed later fill the panes and labels, each dropping an answer for any path
 * other than the one shown. Any change of the choices renders again while the window is visible.
 * Every zoom and move goes through setView, so both panes show the same view, and the original
 * pane's view is the one read back.
 */
#include "ui/previewwindow.h"

#include "core/colourtable.h"
#include "core/paths.h"
#include "core/userchoices.h"
#include "ui/previewpane.h"
#include "ui/windowcentring.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

namespace {

// One wheel notch or button press zooms by a quarter.
constexpr double kZoomStep = 1.25;
// Enlarged further, a pixel fills the pane; reduced further, the picture is a dot.
constexpr double kLargestScale = 64.0;
// At its smallest the picture is a quarter of the fitting size, or a quarter of actual size when
// the picture already fits at 1:1; zoomAt takes the smaller.
constexpr double kSmallestShare = 0.25; // of the fitting scale or of actual size, the smaller
// The size the window opens at when the screen has room for it.
constexpr QSize kPreferredSize(960, 560);

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The button may narrow down to its text, so the row fits a small screen at a large scale
// factor; the style's usual width of buttons is for roomy dialogs.
void narrowToText(QPushButton *button)
{
    const QFontMetrics metrics = button->fontMetrics();
    // The text's width plus one line height, about half a line of padding on each side.
    button->setMinimumWidth(metrics.horizontalAdvance(button->text()) + metrics.height());
    button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
}

QPushButton *zoomButton(const QString &name, const QString &text, const QString &tip, const QKeySequence &keys,
                        QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // The key sequence presses the button itself, so a shortcut and a click take the same path.
    button->setShortcut(keys);
    button->setAutoDefault(false);
    narrowToText(button);
    return button;
}

} // namespace

PreviewWindow::PreviewWindow(UserChoices &choices, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_choices(choices)
    , m_fileLabel(new QLabel(this))
    , m_choiceLabel(new QLabel(this))
    , m_original(new PreviewPane(this))
    , m_result(new PreviewPane(this))
    , m_count(new QLabel(this))
    , m_message(new QLabel(this))
    , m_zoomLevel(new QLabel(this))
    , m_frameBox(new QSpinBox(this))
{
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(tr("Preview"));
    m_fileLabel->setObjectName(QStringLiteral("previewFile"));
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_choiceLabel->setObjectName(QStringLiteral("previewChoice"));
    m_original->setObjectName(QStringLiteral("originalView"));
    m_original->setPickable(true);
    m_original->setToolTip(tr("Click a pixel to make its colour transparent. Turn the wheel to zoom, drag to move."));
    m_result->setObjectName(QStringLiteral("resultView"));
    m_result->setToolTip(tr("Checkerboard squares show where the copy will be transparent."));
    m_count->setObjectName(QStringLiteral("transparentCount"));
    m_count->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("previewMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is cut rather than widening the window past the screen; the title names the file.
    m_fileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_zoomLevel->setObjectName(QStringLiteral("zoomLevel"));
    // Wide enough for any zoom, so the buttons beside it stay where they are.
    m_zoomLevel->setMinimumWidth(m_zoomLevel->fontMetrics().horizontalAdvance(tr("%1 %").arg(QLocale().toString(6400))));

    auto *pictures = new QGridLayout;
    pictures->addWidget(caption(tr("Original"), this), 0, 0);
    pictures->addWidget(caption(tr("Result"), this), 0, 1);
    pictures->addWidget(m_original, 1, 0);
    pictures->addWidget(m_result, 1, 1);
    pictures->setColumnStretch(0, 1);
    pictures->setColumnStretch(1, 1);
    pictures->setRowStretch(1, 1);

    QPushButton *zoomOut = zoomButton(QStringLiteral("zoomOut"), tr("−"), tr("Zoom out"), QKeySequence::ZoomOut, this);
    QPushButton *zoomFit = zoomButton(QStringLiteral("zoomFit"), tr("Fit"), tr("Show the whole picture"),
                                      QKeySequence(Qt::CTRL | Qt::Key_0), this);
    QPushButton *zoomActual = zoomButton(QStringLiteral("zoomActual"), tr("1:1"), tr("One screen pixel for each pixel"),
                                         QKeySequence(Qt::CTRL | Qt::Key_1), this);
    QPushButton *zoomIn = zoomButton(QStringLiteral("zoomIn"), tr("+"), tr("Zoom in"), QKeySequence::ZoomIn, this);
    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("previewClose"));
    closeButton->setAutoDefault(false);
    narrowToText(closeButton);
    auto *controls = new QHBoxLayout;
    controls->addWidget(zoomOut);
    controls->addWidget(zoomFit);
    controls->addWidget(zoomActual);
    controls->addWidget(zoomIn);
    controls->addWidget(m_zoomLevel);
    controls->addStretch(1);
    m_frameBox->setObjectName(QStringLiteral("previewFrame"));
    m_frameBox->setPrefix(tr("Frame "));
    m_frameBox->setToolTip(tr("The frame shown"));
    m_frameBox->setKeyboardTracking(false);
    m_frameBox->hide(); // until a picture of several frames shows
    controls->addWidget(m_frameBox);
    controls->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fileLabel);
    layout->addWidget(m_choiceLabel);
    layout->addLayout(pictures, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_message);
    layout->addLayout(controls);
    resize(kPreferredSize);

    connect(zoomOut, &QPushButton::clicked, this, [this] { zoomInOut(-1); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { zoomInOut(1); });
    connect(zoomFit, &QPushButton::clicked, this, &PreviewWindow::zoomToFit);
    connect(zoomActual, &QPushButton::clicked, this, &PreviewWindow::zoomToActualSize);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);
    // Both panes send their wheel and drags to the same slots, so zooming or dragging in either
    // moves both.
    for (PreviewPane *pane : {m_original, m_result}) {
        connect(pane, &PreviewPane::wheelTurned, this, &PreviewWindow::zoomAt);
        connect(pane, &PreviewPane::dragged, this, &PreviewWindow::moveBy);
    }
    // Only the original is pickable, so only a click there changes the colour.
    connect(m_original, &PreviewPane::clicked, this, &PreviewWindow::pick);
    // The box counts frames from 1 while the window counts from 0; onRendered sets the box with
    // its signals blocked so a rendered answer does not start another render.
    connect(m_frameBox, &QSpinBox::valueChanged, this, [this](int shown) { showFrame(shown - 1); });

    connect(&m_renderer, &PreviewRenderer::rendered, this, &PreviewWindow::onRendered);
    connect(&m_renderer, &PreviewRenderer::failed, this, &PreviewWindow::onFailed);
    // While it is open, the preview shows what the choices of the moment give.
    connect(&m_choices, &UserChoices::colourChanged, this, [this] {
        // A hidden window does not render; showFile renders anew when it is opened again.
        if (isVisible())
            render();
    });
    connect(&m_choices, &UserChoices::toleranceChanged, this, [this] {
        if (isVisible())
            render();
    });
    for (auto changed : {&UserChoices::backgroundOnlyChanged, &UserChoices::softEdgesChanged, &UserChoices::trimChanged}) {
        connect(&m_choices, changed, this, [this] {
            if (isVisible())
                render();
        });
    }
    showZoom();
}

void PreviewWindow::showFile(const QString &path)
{
    m_path = path;
    // A new file starts at its first frame, with the frame box hidden until a rendering tells how
    // many frames there are.
    m_frame = 0;
    m_frameBox->hide();
    setWindowTitle(tr("Preview: %1").arg(GetFileNamePart(path)));
    m_fileLabel->setText(path);
    // The old pictures are cleared at once, so they do not stand under the new file's name while
    // its rendering is in hand.
    m_original->setImage(QImage());
    m_result->setImage(QImage());
    m_count->clear();
    zoomToFit();
    // Only a window not shown yet is resized and centred; one already open keeps the place and
    // size the user left it at.
    if (!isVisible()) {
        resize(kPreferredSize);
        if (parentWidget())
            WindowCentring::showCentredOn(this, parentWidget()->window());
        else
            WindowCentring::showCentred(this);
    }
    raise();
    activateWindow();
    render();
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    // Nothing renders while the window is closed; its converter need not wait, and a large
    // picture's memory is given back.
    m_renderer.release();
    m_original->setImage(QImage());
    m_result->setImage(QImage());
    QWidget::closeEvent(event);
}

void PreviewWindow::render()
{
    // The colour found belongs to the last rendering, so it is cleared before the choice line is
    // written for the new one.
    m_colourFound.clear();
    showChoice();
    const QString colour = m_choices.converterColour();
    // With no colour nothing is rendered: the renderer's work in hand is cancelled, the result
    // pane emptied and the user told where to choose one.
    if (colour.isEmpty()) {
        m_renderer.cancel();
        m_result->setImage(QImage());
        m_count->clear();
        m_message->setText(tr("No colour is chosen. Choose one in the main window."));
        emit updated();
        return;
    }
    m_message->setText(tr("Converting…"));
    m_renderer.render(m_path, m_choices.recipe(), m_frame);
}

void PreviewWindow::showFrame(int frame)
{
    // The frame already shown renders nothing, so setting the box to it does no work.
    if (frame == m_frame)
        return;
    m_frame = frame;
    render();
}

void PreviewWindow::onRendered(const PreviewRenderer::Rendering &rendering)
{
    if (rendering.path != m_path)
        return;
    // The frame kept is the one the rendering reports, and the box below is set from it.
    m_frame = rendering.frame;
    {
        const QSignalBlocker quiet(m_frameBox);
        // At least 1, so a rendering that reports no frames still leaves the box a range from 1 to
        // 1.
        m_frameBox->setRange(1, qMax(1, rendering.frames));
        m_frameBox->setSuffix(tr(" of %1").arg(rendering.frames));
        m_frameBox->setValue(rendering.frame + 1);
    }
    m_frameBox->setVisible(rendering.frames > 1);
    m_colourFound = rendering.colourFound;
    showChoice();
    m_original->setImage(rendering.original, rendering.originalReduced);
    m_result->setImage(rendering.result, rendering.resultReduced);
    // Width times height is taken in 64 bits so a very large picture does not overflow an int; 300
    // transparent of 1200 pixels reads as 25.0 %.
    const qint64 pixels = qint64(rendering.result.width()) * rendering.result.height();
    const QLocale locale;
    const QString count = locale.toString(rendering.transparentPixels);
    const QString all = locale.toString(pixels);
    const QString percent = locale.toString(100.0 * double(rendering.transparentPixels) / double(pixels), 'f', 1);
    if (rendering.frames > 1)
        m_count->setText(tr("%1 of %2 pixels of frame %3 of %4 become transparent (%5 %)")
                             .arg(count, all, locale.toString(rendering.frame + 1), locale.toString(rendering.frames),
                                  percent));
    else
        m_count->setText(tr("%1 of %2 pixels become transparent (%3 %)").arg(count, all, percent));
    m_message->setText(tr("Click a pixel of the original to make its colour transparent."));
    emit updated();
}

void PreviewWindow::onFailed(const QString &path, const QString &reason)
{
    if (path != m_path)
        return;
    m_original->setImage(QImage());
    m_result->setImage(QImage());
    m_count->clear();
    m_message->setText(tr("This file cannot be previewed: %1").arg(reason));
    emit updated();
}

void PreviewWindow::showChoice()
{
    const int index = m_choices.shownColourIndex();
    // A negative index stands for no colour chosen.
    QString colour = index < 0 ? tr("none chosen") : ColourTable::label(index, m_choices.customColour());
    // A colour reported by the rendering is named after the choice, in capitals.
    if (!m_colourFound.isEmpty())
        colour = tr("%1, the colour found: %2").arg(colour, m_colourFound.toUpper());
    QString text = tr("Colour: %1    Tolerance: %2 %").arg(colour).arg(m_choices.tolerance());
    QStringList switches;
    if (m_choices.backgroundOnly())
        switches << tr("Only the background");
    if (m_choices.softEdges())
        switches << tr("Soft edges");
    if (m_choices.trim())
        switches << tr("Trim");
    if (!switches.isEmpty())
        text += QLatin1String("    ") + switches.join(QLatin1String(", "));
    m_choiceLabel->setText(text);
}

// The eyedropper: the colour of the pixel becomes the custom colour, which the preview then
// follows like any other change of colour.
void PreviewWindow::pick(const QPoint &pixel)
{
    const QImage &original = m_original->image();
    // A pixel outside the picture, or no picture at all, picks nothing.
    if (!original.valid(pixel))
        return;
    const QRgba64 colour = original.pixelColor(pixel).rgba64();
    m_choices.setCustomColour(ColourTable::hexColour(colour.red(), colour.green(), colour.blue()));
}

// Zooms both pictures, keeping the picture point under the pointer where it is.
void PreviewWindow::zoomAt(double steps, const QPointF &panePoint)
{
    if (m_original->image().isNull())
        return;
    // A fitting scale of 0.4 gives a smallest scale of 0.1; a picture that fits at 2.0 is held to
    // 0.25, a quarter of actual size.
    const double smallest = qMin(1.0, m_original->fittingScale()) * kSmallestShare;
    // Each step multiplies the scale by 1.25 and a negative step divides: from 1.0, two notches in
    // give 1.5625 and one out gives 0.8. The result stays between the smallest scale and 64.
    const double scale = qBound(smallest, m_original->scale() * std::pow(kZoomStep, steps), kLargestScale);
    // The picture point under the pointer is found at the old view, then the new centre is placed
    // so the same point lies under the pointer at the new scale.
    const QPointF anchor = m_original->pictureAt(panePoint);
    const QPointF paneCentre(m_original->width() / 2.0, m_original->height() / 2.0);
    setView(scale, anchor - (panePoint - paneCentre) / scale);
}

void PreviewWindow::zoomInOut(double steps)
{
    // The buttons and keys zoom about the pane's middle, which leaves the centre where it is.
    zoomAt(steps, QPointF(m_original->width() / 2.0, m_original->height() / 2.0));
}

void PreviewWindow::zoomToFit()
{
    m_original->fit();
    m_result->fit();
    showZoom();
}

void PreviewWindow::zoomToActualSize()
{
    // Actual size keeps the current centre, so what is in the middle stays in the middle.
    if (!m_original->image().isNull())
        setView(1.0, m_original->centre());
}

void PreviewWindow::moveBy(const QPointF &paneDistance)
{
    // Dragging right by 100 pane pixels at scale 2 moves the centre 50 picture pixels left, so the
    // picture follows the pointer.
    if (!m_original->image().isNull())
        setView(m_original->scale(), m_original->centre() - paneDistance / m_original->scale());
}

// The same view in both panes; the centre stays on the picture, so it cannot be moved away.
void PreviewWindow::setView(double scale, const QPointF &centre)
{
    const QSize size = m_original->image().size();
    // The centre is held between 0 and the picture's width and height, so some of the picture
    // always stays at the pane's middle.
    const QPointF kept(qBound(0.0, centre.x(), double(size.width())), qBound(0.0, centre.y(), double(size.height())));
    m_original->setView(scale, kept);
    m_result->setView(scale, kept);
    showZoom();
}

void PreviewWindow::showZoom()
{
    // A scale of 1.5625 shows as 156 %, rounded to whole percent.
    if (m_original->isFitted())
        m_zoomLevel->setText(tr("Fitted"));
    else
        m_zoomLevel->setText(tr("%1 %").arg(QLocale().toString(qRound(m_original->scale() * 100))));
}
