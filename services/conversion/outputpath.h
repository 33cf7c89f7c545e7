#pragma once

#include "core/paths.h"

#include <QString>
#include <functional>
#include <optional>

// Where the results of a run go: into the folder typed in the output-folder box (the first
// save option), or beside each original file (the second).
struct Destination
{
    bool intoFolder = true;   // "Save results to this folder:"
    bool besideInput = false; // "Save results in folder of original file"
    QString folder;           // the output-folder box, with or without a trailing "/"
    // With "Keep folder structure": the folders below the output folder that the result goes
    // in ("16", "icons/32"); empty for the output folder itself. Beside the input it is ignored.
    QString subfolder;
};

// An output path and what the name does to the format.
struct OutputPath
{
    QString path;            // empty when there is no safe output
    bool savedAsPng = false; // the format the name would give cannot hold transparency: PNG instead
};

// Tells whether two paths name one file.
using SameFileTest = std::function<bool(const QString &, const QString &)>;
// Tells whether a path names a file that no result may replace (another input of the run).
using TakenTest = std::function<bool(const QString &)>;

// The output path of one input under the destination rules:
// - into the folder: the folder, "/", the subfolder and "/" when there is one, the input's file
//   name; beside the input: the input's folder and its file name. When neither save option is
//   chosen, the folder box decides (the run has checked that it names a folder). Doubled "/"
//   are collapsed.
// - When that path is the input itself (equal text after normalising, or the same file by
//   sameFile) or a file that isTaken protects, "_tr" goes before the extension: "logo.png"
//   gives "logo_tr.png".
// - The extension is taken from the file name alone; a name without one ("photo", ".hidden")
//   keeps none and gets "_tr" at its end.
// - After those rules, a result whose format cannot hold transparency is saved as PNG: a name
//   with an extension of the JPEG family (jpg, jpeg, jpe, jfif, pjpeg, in any case), whose
//   encoder would drop the transparent pixels without a word, gets "png" instead, into a folder "photo.jpg"
//   gives "photo.png", beside the original "photo_tr.png"; a name whose extension names no
//   format the converter writes (none, ".dat"; the converter writes the formats its ImageMagick
//   policy lets it write) keeps the input's format, so when the input's
//   bytes are a JPEG the name gets ".png" added: "photo" gives "photo.png", "scan.dat"
//   "scan.dat.png". When that new name is the input or protected, "_tr" goes before its
//   extension, unless it is there already.
// The path is empty when even the "_tr" name would be the input itself or a protected file
// (a link from the "_tr" name to the input, for instance): such an input gets no output.
OutputPath OutputPathFor(const QString &input, const Destination &destination,
                         const SameFileTest &sameFile = IsSameFile, const TakenTest &isTaken = TakenTest());

// The folders of a listed file below the folder it was added through, as "Keep folder
// structure" repeats them below the output folder: "16" for "tree/16/logo.png" added through
// "tree/", empty for a file directly in it. None when the file does not lie below that folder
// by plain folder names (no "..", ".", or empty name): such a path could lead out of the
// output folder.
std::optional<QString> SubfolderBelow(const QString &file, const QString &addedThrough);

// Where a path puts its file: its folder with links resolved, and its name. Two outputs with
// the same place are one file, whatever their texts.
QString PlaceOf(const QString &path);
