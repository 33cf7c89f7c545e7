#pragma once

#include <QString>

// The colours the user can make transparent, in the order of the colour box. Each has an
// English name, the label the box shows (that name in the user's language), the name the
// converter knows it by, and its index, which is what the settings store keeps. The
// converter's name never depends on the label.
namespace ColourTable {

// The named colours, at indexes 0 to Count - 1.
inline constexpr int Count = 17;
// The entry after the named colours: a colour the user picks freely, kept as "#rrggbb", or as
// "#rrrrggggbbbb" when it was picked from a picture of 16 bits a channel and lies between the
// colours that 8 bits can say.
inline constexpr int CustomIndex = Count;
// The last entry of the colour box: each file's own background colour, found on its border.
// The settings store never keeps this index (see Settings::Key::AutomaticColor).
inline constexpr int AutomaticIndex = CustomIndex + 1;

// The label shown for an index (0 to AutomaticIndex), in the user's language. The custom entry
// reads "Custom…" until a custom colour exists, then "Custom (#3A7BD5)" with customHex in
// upper case.
QString label(int index, const QString &customHex = QString());
// The English name of a named colour ("White"), the same in every language: the command line
// takes and shows these. Empty for any other index.
QString name(int index);
// The colour a named entry stands for, as "#rrggbb": the colour the converter takes its name for
// (the converter's grey is lighter than a web page's); empty for any other index.
QString swatchHex(int index);
// The converter's name for a named colour; empty for -1 (no colour chosen) and for the
// custom entry, whose converter name is its hex (UserChoices::converterColour()).
QString converterName(int index);
// The index of the named colour with this English name, in any letter case ("white",
// "White"); -1 for any other text.
int indexOfName(const QString &name);
// True for a colour written as "#rrggbb" or "#rrrrggggbbbb" (either letter case) and nothing
// else: no space or line feed before or after it.
bool isHexColour(const QString &text);
// The colour of 16 bits a channel as the custom colour keeps it, in lower case: "#rrggbb" when
// every channel is one that 8 bits say exactly (a multiple of 257), else "#rrrrggggbbbb", so
// the converter is asked for this very colour.
QString hexColour(quint16 red, quint16 green, quint16 blue);

} // namespace ColourTable
