#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>

// One picture of the preview, drawn over a checkerboard so that transparent pixels show as the
// board. The preview window sets the view of both its panes alike: the scale in screen pixels
// per picture pixel, and the picture point shown at the pane's centre; or fitted, where the
// whole picture fills the pane. The pane reports the wheel, a drag and a click on a pixel; it
// never changes its view itself.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // A null image leaves the pane empty. A reduced copy (premultiplied, same proportions), when
    // given, is drawn instead of the image whenever the picture is shown no larger than it.
    void setImage(const QImage &image, const QImage &reduced = QImage());
    const QImage &image() const { return m_image; }

    // Shows the whole picture, as large as the pane allows.
    void fit();
    void setView(double scale, const QPointF &centre);
    bool isFitted() const { return m_fitted; }
    // The scale at which the whole picture fills the pane.
    double fittingScale() const;
    // The view in force; when fitted, the fitting scale and the picture's centre.
    double scale() const;
    QPointF centre() const;

    // A click on a pixel reports it (clicked) and the pointer shows a cross.
    void setPickable(bool pickable);

    // The picture point under a point of the pane.
    QPointF pictureAt(const QPointF &panePoint) const;

signals:
    // The wheel turned over the pane: steps of the usual notch, positive away from the user.
    void wheelTurned(double steps, const QPointF &panePoint);
    // The picture was dragged by this many pane pixels.
    void dragged(const QPointF &paneDistance);
    // A click (press and release without a drag) on this pixel of the picture.
    void clicked(const QPoint &pixel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showRestingPointer();

    QImage m_image;
    QImage m_reduced;
    bool m_fitted = true;
    double m_scale = 1.0;
    QPointF m_centre;
    bool m_pickable = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressedAt;
    QPointF m_lastAt;
};
