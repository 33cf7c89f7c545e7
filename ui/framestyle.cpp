#include "ui/framestyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace {

// Where the caption starts, from the frame's left edge, and the gap kept around it in the edge.
constexpr int CaptionIndent = 8;
constexpr int CaptionGap = 2;

} // namespace

FrameStyle::FrameStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

void FrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || !frame || (frame->subControls & SC_GroupBoxCheckBox)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The background is the frame widget's own (it fills itself); only the outline and the
    // caption are drawn here.
    QRect outline = frame->rect;
    QRect caption;
    if (!frame->text.isEmpty()) {
        caption = frame->fontMetrics.boundingRect(frame->text);
        caption.moveTopLeft(frame->rect.topLeft() + QPoint(CaptionIndent, 0));
        outline.setTop(caption.center().y());
    }
    qDrawShadeRect(painter, outline, frame->palette, true, 1, 0);
    if (caption.isNull())
        return;
    painter->fillRect(caption.adjusted(-CaptionGap, 0, CaptionGap, 0), frame->palette.window());
    drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignVCenter, frame->palette, frame->state & State_Enabled,
                 frame->text, QPalette::WindowText);
}
