#pragma once

// ImageMagick's wand interface, from wherever the installed release keeps it: release 7 moved
// the headers to MagickWand/, release 6 has them in wand/.
#if __has_include(<MagickWand/MagickWand.h>)
#include <MagickWand/MagickWand.h>
#else
#include <wand/MagickWand.h>
#endif
