#pragma once

#include "core/paths.h"

#include <QString>
#include <functional>

// Where the results of a run go: into the folder typed in the output-folder box (the first
// save option), or beside each original file (the second).
struct Destination
{
    bool intoFolder = true;   // "Save results to this folder:"
    bool besideInput = false; // "Save results in folder of original file"
    QString folder;           // the output-folder box, with or without a trailing "/"
};

// Tells whether two paths name one file.
using SameFileTest = std::function<bool(const QString &, const QString &)>;
// Tells whether a path names a file that no result may replace (another input of the run).
using TakenTest = std::function<bool(const QString &)>;

// The output path of one input under the destination rules:
// - into the folder: the folder, "/", the input's file name; beside the input: the input's
//   folder and its file name. When neither save option is chosen, the folder box decides (the
//   run has checked that it names a folder). Doubled "/" are collapsed.
// - When that path is the input itself (equal text after normalising, or the same file by
//   sameFile) or a file that isTaken protects, "_tr" goes before the extension: "logo.png"
//   gives "logo_tr.png".
// - The extension is taken from the file name alone; a name without one ("photo", ".hidden")
//   keeps none and gets "_tr" at its end.
// - After those rules, a name whose format cannot hold transparency (HoldsNoTransparency)
//   gets the extension "png": into a folder "photo.jpg" gives "photo.png", beside the original
//   "photo_tr.png". When that new name is the input or protected, "_tr" goes before its
//   extension, unless it is there already.
// Returns empty text when even the "_tr" name would be the input itself or a protected file
// (a link from the "_tr" name to the input, for instance): such an input gets no output.
QString OutputPathFor(const QString &input, const Destination &destination,
                      const SameFileTest &sameFile = IsSameFile, const TakenTest &isTaken = TakenTest());

// True when the format that a path's extension names cannot hold transparency: the JPEG
// family (jpg, jpeg, jpe, jfif, in any case). Its encoder would drop the transparent pixels
// without a word, so such results are written as PNG.
bool HoldsNoTransparency(const QString &path);
