#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

// What the preview tests share: the pictures they convert, drawn by ImageMagick, and
// ImageMagick's own look at what the converter wrote.
namespace PreviewTestKit {

// Runs ImageMagick's command-line program; false (and a warning) when it fails. Its standard
// output goes to output when given.
bool runImageMagick(const QStringList &arguments, QByteArray *output = nullptr);

// A 64 x 48 picture of background with an anti-aliased disc of shape in the middle, so its
// edge holds colours between the two. The format follows the extension; a JPEG is saved at
// quality 85. With depth16, the picture is a PNG of 16 bits a channel whose left edge is all
// but transparent: an alpha of 1 in 65535, which is 0 at 8 bits.
bool drawLogo(const QString &path, const QString &background, const QString &shape, bool depth16 = false);
// Three 40 x 30 frames on white, each with one red square of 9 x 9 pixels, in a place of its
// own (animationSquare). The format follows the extension: a GIF is optimised so the later
// frames store only what changes, as is a (lossless) WebP by its encoder; a TIFF holds three
// whole pages.
bool drawAnimation(const QString &path);
// The centre of the red square of that frame (0 to 2) of drawAnimation's pictures.
QPoint animationSquare(int frame);

// How many pixels of the picture's first frame, as it shows, are fully transparent, as
// ImageMagick counts them; -1 when it cannot read the picture.
qint64 transparentPixelCount(const QString &path);
// The picture's first frame as it shows, as ImageMagick decodes it, saved as a PNG of 16 bits
// for each of red, green, blue and alpha.
bool decodeFirstFrame(const QString &picture, const QString &png);
// Empty when the first frames of both pictures show the same pixels, alpha included, as
// ImageMagick reads them; otherwise what differs.
QString imageMagickDifference(const QString &first, const QString &second);

} // namespace PreviewTestKit
