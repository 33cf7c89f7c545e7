#pragma once

#include <string>

// What one conversion makes transparent and how: the colour (a name ImageMagick knows,
// #rrggbb, or "auto" for the colour of each picture's border), the tolerance in percent of the
// colour range, and the choices that refine the plain key.
struct KeyRecipe
{
    static constexpr char AutomaticColour[] = "auto";

    std::string colour;
    double tolerance = 0;
    // Only the pixels of the colour that reach the picture's border through such pixels.
    bool backgroundOnly = false;
    // The edge next to what is removed is made partly transparent, the colour taken out of it.
    bool softEdges = false;
    // The result is cropped to what is not fully transparent.
    bool trim = false;

    bool automaticColour() const { return colour == AutomaticColour; }
};
