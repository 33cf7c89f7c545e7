#pragma once

#include <string>

// What becomes transparent and how: the user's choices as the converter takes them. The program
// builds it once from the user's choices and hands it on unchanged, through the run and the
// preview, to the converter; the plain recipe (no choice set) is ImageMagick's
// "convert IN -fuzz TOLERANCE% -transparent COLOUR OUT".
struct Recipe
{
    // The colour's name as ImageMagick knows it: a name, "#rrggbb" or "#rrrrggggbbbb"; or
    // AutomaticColour, which has each picture's own background colour found on its border.
    static constexpr char AutomaticColour[] = "auto";

    std::string colour;
    // How far a pixel's colour may lie from the colour and still count as it, in percent of
    // the colour range (0 to 100; 0 is an exact match).
    double tolerance = 0;
    // Only the pixels of the colour that are connected to the picture's border through such
    // pixels become transparent; those the subject encloses keep their colour.
    bool backgroundOnly = false;
    // The pixels at the edge of what becomes transparent lose the colour's share in them and
    // become partly transparent, so no trace of the old background stays around the subject.
    bool softEdges = false;
    // The result is cropped to the smallest rectangle that holds every pixel that is not fully
    // transparent.
    bool trim = false;

    bool automaticColour() const { return colour == AutomaticColour; }

    bool operator==(const Recipe &other) const
    {
        return colour == other.colour && tolerance == other.tolerance && backgroundOnly == other.backgroundOnly
               && softEdges == other.softEdges && trim == other.trim;
    }
    bool operator!=(const Recipe &other) const { return !(*this == other); }
};
