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
    addItem(ColourTable::label(ColourTable::AutomaticIndex));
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

void ColourBox::setLastEntriesReachable(bool reachable)
{
    // The box keeps its entries in its own model of standard items.
    auto *entries = qobject_cast<QStandardItemModel *>(model());
    for (const int index : {ColourTable::CustomIndex, ColourTable::AutomaticIndex}) {
        if (QStandardItem *entry = entries ? entries->item(index) : nullptr)
            entry->setEnabled(reachable);
    }
}

// On the closed box the keys and the wheel move from entry to entry, and every move counts as
// a choice: they pass over entries that are not enabled, so the entries after the named colours
// are taken out of their reach meanwhile. In the open list they are entries like any other.
void ColourBox::keyPressEvent(QKeyEvent *event)
{
    setLastEntriesReachable(false);
    QComboBox::keyPressEvent(event);
    setLastEntriesReachable(true);
}

void ColourBox::wheelEvent(QWheelEvent *event)
{
    setLastEntriesReachable(false);
    QComboBox::wheelEvent(event);
    setLastEntriesReachable(true);
}
