#pragma once

#include "protocol/recipe.h"
#include "converter/magickhandles.h"
#include "converter/outputformat.h"

#include <string>

class FileDeadline;

// Makes a recipe's colour transparent in a picture's frames. "Within the tolerance" is
// ImageMagick's own test of two colours, the one of "-fuzz N% -transparent COLOUR", so the plain
// key (no choice) is exactly that command's and every choice removes the same pixels or fewer.
// - Only the background: the pixels within the tolerance that reach the border through such
//   pixels, side by side (up, down, left, right); the colour enclosed by the subject stays.
// - Soft edges: every pixel within 2 pixels (across or diagonally) of a removed one, and not
//   itself of the colour, loses as much opacity as the colour accounts for and has the colour
//   taken out of it, so that it shows no trace of the old background over any other: per
//   channel, its distance from the colour in the part of the range on its side of the colour
//   gives an opacity, the largest of the three is the pixel's, and each channel becomes
//   colour + (channel - colour) / opacity. A format that keeps only whether a pixel is
//   transparent gets such a pixel opaque from half its opacity on, transparent below (and every
//   pixel made transparent in the colour, as PNG of 24 or 48 bits a pixel keeps transparency for
//   one colour alone); a format that keeps no transparency gets the pixels' own colours, which
//   is how they show over the colour.
// - Automatic colour: the colour is the one of the first frame's outermost ring of pixels that
//   the most pixels of the ring are within the tolerance of (of two that cover as many, the one
//   more pixels have exactly), when that is at least half of the ring.
// - Trim: the frames are cropped to the smallest rectangle that holds every pixel that is not
//   fully transparent (for an animation's frames, one rectangle for all of them), their page
//   offset reset; a picture with no such pixel becomes a single transparent pixel.
class ColourKey
{
public:
    enum class Outcome { Painted, NoBackgroundColour, Failed };

    explicit ColourKey(const Recipe &recipe);

    // Whether ImageMagick knows the recipe's colour; an automatic colour always passes.
    bool knowsColour() const { return m_known; }
    // Paints every frame of frames; animation: they are an animation's frames, put together
    // in full, which a trim crops alike. kept: what the written format keeps of transparency.
    Outcome paint(MagickWand *frames, bool animation, OutputFormat::Transparency kept, const FileDeadline &deadline);
    // The colour found on the border as #rrggbb, after an automatic colour was painted.
    const std::string &found() const { return m_found; }

private:
    bool findColour(MagickWand *frames);
    bool paintFrame(MagickWand *frames, bool softEdges, OutputFormat::Transparency kept);
    bool trim(MagickWand *frames, bool animation);

    const Recipe m_recipe;
    const Colour m_colour;
    bool m_known = false;
    std::string m_found;
};
