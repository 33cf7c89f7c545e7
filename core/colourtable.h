#pragma once

#include <QString>

// The colours the user can make transparent, in the order of the colour box. Each has the
// label the box shows, the name the converter knows it by, and its index, which is what the
// settings store keeps. The converter's name never depends on the label.
namespace ColourTable {

inline constexpr int Count = 17;

// The label shown for an index (0 to Count - 1).
QString label(int index);
// The converter's name for an index; empty for -1 (no colour chosen).
QString converterName(int index);

} // namespace ColourTable
