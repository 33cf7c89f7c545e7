/*
 * Draws one picture of the preview at a view set from outside, and turns the pointer's work over
 * it into signals. The view is either fitted, when scale() and centre() are worked out from the
 * pane's size and the picture's, or a stored scale and centre set by setView(). paintEvent and
 * pictureAt both read the view through scale() and centre(), so a point drawn and a point clicked
 * map the same way. A press may start a drag, and a release without one is a click on a pixel when
 * the pane is pickable.
 */
#include "ui/previewpane.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QThreadPool>
#include <QWheelEvent>
#include <cmath>
#include <malloc.h>

namespace {

// Squares of 8 pixels in two light greys, the usual sign of "nothing here".
const QBrush &checkerboard()
{
    // Built once, on first use, and shared by every pane; the tile holds two dark and two white
    // squares so that it repeats as a board.
    static const QBrush brush = [] {
        QPixmap tile(16, 16);
        tile.fill(QColor(0xff, 0xff, 0xff));
        QPainter painter(&tile);
        const QColor dark(0xcc, 0xcc, 0xcc);
        painter.fillRect(0, 0, 8, 8, dark);
        painter.fillRect(8, 8, 8, 8, dark);
        return QBrush(tile);
    }();
    return brush;
}

// Letting go of a picture this large gives so many pages back to the system that the window
// would be felt to stop; a thread of the pool does it. The allocator would keep the smaller of
// such blocks for later use; trimming hands those back to the system too.
constexpr qsizetype kLargePicture = 16 * 1024 * 1024;

void letGo(QImage &image)
{
    // Above the limit the image is moved into the pool's task, so the pane lets go of it at once;
    // the data is freed there only if no other QImage still shares it.
    if (image.sizeInBytes() > kLargePicture) {
        QThreadPool::globalInstance()->start([dropped = std::move(image)]() mutable {
            dropped = QImage();
            malloc_trim(0);
        });
    }
    image = QImage();
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(80, 60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPane::setImage(const QImage &image, const QImage &reduced)
{
    // The old pictures go through letGo so that freeing a large one does not hold up the window's
    // thread.
    letGo(m_image);
    letGo(m_reduced);
    m_image = image;
    m_reduced = reduced;
    update();
}

void PreviewPane::fit()
{
    m_fitted = true;
    update();
}

void PreviewPane::setView(double scale, const QPointF &centre)
{
    m_fitted = false;
    m_scale = scale;
    m_centre = centre;
    update();
}

double PreviewPane::fittingScale() const
{
    if (m_image.isNull())
        return 1.0;
    // The smaller ratio makes the whole picture fit: a 2000×1000 picture in an 800×600 pane gives
    // min(0.4, 0.6) = 0.4, leaving 200 pane rows free. An empty picture gives 1 so that nothing is
    // divided by a zero size.
    return qMin(double(width()) / m_image.width(), double(height()) / m_image.height());
}

double PreviewPane::scale() const
{
    return m_fitted ? fittingScale() : m_scale;
}

QPointF PreviewPane::centre() const
{
    if (!m_fitted)
        return m_centre;
    return QPointF(m_image.width() / 2.0, m_image.height() / 2.0);
}

void PreviewPane::setPickable(bool pickable)
{
    m_pickable = pickable;
    showRestingPointer();
}

QPointF PreviewPane::pictureAt(const QPointF &panePoint) const
{
    const QPointF paneCentre(width() / 2.0, height() / 2.0);
    // The inverse of paintEvent's placement: at scale 2 with centre (100, 50) in a 400×300 pane,
    // the pane point (300, 150) is 100 pixels right of the middle, so 50 picture pixels, giving
    // (150, 50).
    return centre() + (panePoint - paneCentre) / scale();
}

void PreviewPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With WA_OpaquePaintEvent set, nothing clears the pane for this method, so the whole of it is
    // filled before the picture is placed.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (m_image.isNull())
        return;
    const double s = scale();
    const QPointF topLeft = QPointF(width() / 2.0, height() / 2.0) - centre() * s;
    const QRectF picture(topLeft, QSizeF(m_image.width() * s, m_image.height() * s));
    const QRectF visible = picture.intersected(QRectF(rect()));
    if (visible.isEmpty())
        return;
    // The board starts at the picture's corner, so its squares move with the picture when it is
    // dragged instead of staying fixed to the pane.
    painter.setBrushOrigin(picture.topLeft());
    painter.fillRect(visible, checkerboard());
    // Enlarged pixels stay sharp squares, so the edge of what becomes transparent can be seen
    // pixel by pixel; a reduced picture is smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, s < 1.0);
    // Only the part of the picture behind the visible rectangle is drawn, found by taking that
    // rectangle back into picture pixels.
    const QRectF source((visible.topLeft() - picture.topLeft()) / s, visible.size() / s);
    // A 4000-pixel-wide image with a 1000-wide reduced copy uses the copy at scale 0.25 or below;
    // the source rectangle is then scaled by the copy's share of each side.
    const bool reduced = !m_reduced.isNull() && m_image.width() * s <= m_reduced.width();
    if (!reduced) {
        painter.drawImage(visible, m_image, source);
        return;
    }
    const double across = double(m_reduced.width()) / m_image.width();
    const double down = double(m_reduced.height()) / m_image.height();
    painter.drawImage(visible, m_reduced,
                      QRectF(source.x() * across, source.y() * down, source.width() * across, source.height() * down));
}

void PreviewPane::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || m_image.isNull()) {
        event->ignore();
        return;
    }
    // One usual notch is 120 eighths of a degree, so it gives one step; finer wheels give
    // fractions of a step.
    emit wheelTurned(delta / double(QWheelEvent::DefaultDeltasPerStep), event->position());
    event->accept();
}

void PreviewPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressedAt = m_lastAt = event->position();
}

void PreviewPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    if (!m_dragging) {
        // Small movements within the drag distance still count as a click, so a shaky hand can
        // still pick a pixel.
        if ((event->position() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    // Each move reports the distance since the previous move, not since the press.
    emit dragged(event->position() - m_lastAt);
    m_lastAt = event->position();
}

void PreviewPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        showRestingPointer();
        return;
    }
    if (!m_pickable || m_image.isNull())
        return;
    const QPointF at = pictureAt(event->position());
    // Floor rather than truncation: a point at -0.5 becomes -1 and falls outside the picture
    // instead of landing on pixel 0.
    const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
    if (m_image.rect().contains(pixel))
        emit clicked(pixel);
}

void PreviewPane::showRestingPointer()
{
    if (m_pickable)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}
