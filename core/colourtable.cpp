/*
 * Holds the fixed table of named colours and answers lookups by index and by English name, plus
 * hex colour parsing and formatting. The table stores the English names untranslated, marked for
 * translation, and labels translate them at call time. Every lookup returns empty for an index
 * outside the table; the custom and automatic entries get labels only.
 */
#include "core/colourtable.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

struct Colour
{
    // The English name, which the command line takes in every language; the window shows
    // its translation.
    const char *name;
    // The name passed to the converter, independent of the label.
    const char *converterName;
    // The colour as "#rrggbb", shown as the entry's swatch.
    const char *swatch;
};

// The order is that of the colour box and of the stored index, so inserting or reordering entries
// changes what saved indexes mean. More entries than Count fail to compile.
constexpr Colour kColours[ColourTable::Count] = {
    {QT_TRANSLATE_NOOP("ColourTable", "Black"), "black", "#000000"},
    {QT_TRANSLATE_NOOP("ColourTable", "Blue"), "blue", "#0000ff"},
    {QT_TRANSLATE_NOOP("ColourTable", "Brown"), "brown", "#a52a2a"},
    {QT_TRANSLATE_NOOP("ColourTable", "Cyan"), "cyan", "#00ffff"},
    {QT_TRANSLATE_NOOP("ColourTable", "Gold"), "gold", "#ffd700"},
    {QT_TRANSLATE_NOOP("ColourTable", "Green"), "green", "#008000"},
    {QT_TRANSLATE_NOOP("ColourTable", "Grey"), "grey", "#bebebe"},
    {QT_TRANSLATE_NOOP("ColourTable", "Magenta"), "magenta", "#ff00ff"},
    {QT_TRANSLATE_NOOP("ColourTable", "Navy"), "navy", "#000080"},
    {QT_TRANSLATE_NOOP("ColourTable", "Orange"), "orange", "#ffa500"},
    {QT_TRANSLATE_NOOP("ColourTable", "Pink"), "pink", "#ffc0cb"},
    {QT_TRANSLATE_NOOP("ColourTable", "Purple"), "purple", "#800080"},
    {QT_TRANSLATE_NOOP("ColourTable", "Red"), "red", "#ff0000"},
    {QT_TRANSLATE_NOOP("ColourTable", "Silver"), "silver", "#c0c0c0"},
    {QT_TRANSLATE_NOOP("ColourTable", "Violet"), "violet", "#ee82ee"},
    {QT_TRANSLATE_NOOP("ColourTable", "White"), "white", "#ffffff"},
    {QT_TRANSLATE_NOOP("ColourTable", "Yellow"), "yellow", "#ffff00"},
};

bool valid(int index)
{
    // Excludes CustomIndex and AutomaticIndex, which lie just past the table.
    return index >= 0 && index < ColourTable::Count;
}

} // namespace

QString ColourTable::label(int index, const QString &customHex)
{
    // The custom and automatic entries are checked before valid(), which would reject them.
    if (index == CustomIndex)
        return customHex.isEmpty() ? QCoreApplication::translate("ColourTable", "Custom…")
                                   : QCoreApplication::translate("ColourTable", "Custom (%1)").arg(customHex.toUpper());
    if (index == AutomaticIndex)
        return QCoreApplication::translate("ColourTable", "Automatic (from the border)");
    // The stored English text is the translation key, so the label follows the user's language
    // while name() does not.
    return valid(index) ? QCoreApplication::translate("ColourTable", kColours[index].name) : QString();
}

QString ColourTable::name(int index)
{
    return valid(index) ? QString::fromLatin1(kColours[index].name) : QString();
}

QString ColourTable::converterName(int index)
{
    return valid(index) ? QString::fromLatin1(kColours[index].converterName) : QString();
}

QString ColourTable::swatchHex(int index)
{
    return valid(index) ? QString::fromLatin1(kColours[index].swatch) : QString();
}

int ColourTable::indexOfName(const QString &name)
{
    for (int index = 0; index < Count; ++index) {
        // Compares with the English names only, so a translated label is not found. For example,
        // "GREY" gives 6.
        if (name.compare(QLatin1String(kColours[index].name), Qt::CaseInsensitive) == 0)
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
    // An 8-bit value v widened to 16 bits is v times 257. For example, (65535, 0, 32896) gives
    // "#ff0080", while a channel of 1000 forces four digits each: (65535, 0, 1000) gives
    // "#ffff000003e8".
    const bool eightBits = red % 257 == 0 && green % 257 == 0 && blue % 257 == 0;
    const int digits = eightBits ? 2 : 4;
    const int divisor = eightBits ? 257 : 1;
    QString hex = QStringLiteral("#");
    for (const quint16 channel : {red, green, blue})
        hex += QStringLiteral("%1").arg(channel / divisor, digits, 16, QLatin1Char('0'));
    return hex;
}
