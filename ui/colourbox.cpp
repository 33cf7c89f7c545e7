#include "ui/colourbox.h"

#include "core/colourtable.h"

#include <QColor>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QWheelEvent>

ColourBox::ColourBox(QWidget *parent)
    : QComboBox(parent)
{
}

void ColourBox::fill(const QString &customHex)
{
    clear();
    for (int index = 0; index < ColourTable::Count; ++index)
        addItem(swatch(ColourTable::swatchHex(index)), ColourTable::label(index));
    addItem(QString());
    showCustomColour(customHex);
}

void ColourBox::showCustomColour(const QString &customHex)
{
    setItemText(ColourTable::CustomIndex, ColourTable::label(ColourTable::CustomIndex, customHex));
    setItemIcon(ColourTable::CustomIndex, swatch(customHex));
}

QIcon ColourBox::swatch(const QString &hex) const
{
    if (hex.isEmpty())
        return QIcon();
    const qreal ratio = devicePixelRatioF();
    QPixmap square(iconSize() * ratio);
    square.setDevicePixelRatio(ratio);
    square.fill(QColor::fromString(hex));
    QPainter painter(&square);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(QRectF(QPointF(0, 0), QSizeF(iconSize())).adjusted(0.5, 0.5, -0.5, -0.5));
    return QIcon(square);
}

void ColourBox::setCustomReachable(bool reachable)
{
    // The box keeps its entries in its own model of standard items.
    auto *entries = qobject_cast<QStandardItemModel *>(model());
    if (QStandardItem *custom = entries ? entries->item(ColourTable::CustomIndex) : nullptr)
        custom->setEnabled(reachable);
}

// On the closed box the keys and the wheel move from entry to entry, and every move counts as
// a choice: they pass over entries that are not enabled, so the custom entry is taken out of
// their reach meanwhile. In the open list it is an entry like any other.
void ColourBox::keyPressEvent(QKeyEvent *event)
{
    setCustomReachable(false);
    QComboBox::keyPressEvent(event);
    setCustomReachable(true);
}

void ColourBox::wheelEvent(QWheelEvent *event)
{
    setCustomReachable(false);
    QComboBox::wheelEvent(event);
    setCustomReachable(true);
}
