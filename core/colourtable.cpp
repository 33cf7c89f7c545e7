#include "core/colourtable.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

struct Colour
{
    const char *label;
    const char *converterName;
    const char *swatch;
};

constexpr Colour kColours[ColourTable::Count] = {
    {"Black", "black", "#000000"},
    {"Blue", "blue", "#0000ff"},
    {"Brown", "brown", "#a52a2a"},
    {"Cyan", "cyan", "#00ffff"},
    {"Gold", "gold", "#ffd700"},
    {"Green", "green", "#008000"},
    {"Grey", "grey", "#bebebe"},
    {"Magenta", "magenta", "#ff00ff"},
    {"Navy", "navy", "#000080"},
    {"Orange", "orange", "#ffa500"},
    {"Pink", "pink", "#ffc0cb"},
    {"Purple", "purple", "#800080"},
    {"Red", "red", "#ff0000"},
    {"Silver", "silver", "#c0c0c0"},
    {"Violet", "violet", "#ee82ee"},
    {"White", "white", "#ffffff"},
    {"Yellow", "yellow", "#ffff00"},
};

bool valid(int index)
{
    return index >= 0 && index < ColourTable::Count;
}

} // namespace

QString ColourTable::label(int index, const QString &customHex)
{
    if (index == CustomIndex)
        return customHex.isEmpty() ? QCoreApplication::translate("ColourTable", "Custom…")
                                   : QCoreApplication::translate("ColourTable", "Custom (%1)").arg(customHex.toUpper());
    if (index == AutomaticIndex)
        return QCoreApplication::translate("ColourTable", "Automatic (from the border)");
    return valid(index) ? QString::fromLatin1(kColours[index].label) : QString();
}

QString ColourTable::converterName(int index)
{
    return valid(index) ? QString::fromLatin1(kColours[index].converterName) : QString();
}

QString ColourTable::swatchHex(int index)
{
    return valid(index) ? QString::fromLatin1(kColours[index].swatch) : QString();
}

int ColourTable::indexOfLabel(const QString &label)
{
    for (int index = 0; index < Count; ++index) {
        if (label.compare(QLatin1String(kColours[index].label), Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

bool ColourTable::isHexColour(const QString &text)
{
    // Anchored as a whole: "$" alone would let a final line feed through.
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral("#(?:[0-9A-Fa-f]{6}|[0-9A-Fa-f]{12})")));
    return hex.match(text).hasMatch();
}

QString ColourTable::hexColour(quint16 red, quint16 green, quint16 blue)
{
    const bool eightBits = red % 257 == 0 && green % 257 == 0 && blue % 257 == 0;
    const int digits = eightBits ? 2 : 4;
    const int divisor = eightBits ? 257 : 1;
    QString hex = QStringLiteral("#");
    for (const quint16 channel : {red, green, blue})
        hex += QStringLiteral("%1").arg(channel / divisor, digits, 16, QLatin1Char('0'));
    return hex;
}
