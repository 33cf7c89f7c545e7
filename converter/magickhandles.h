#pragma once

#include "converter/magickapi.h"

#include <memory>

// ImageMagick's objects, each freed by its own function whichever way a conversion ends: the
// converter lives for thousands of files.
using Wand = std::unique_ptr<MagickWand, decltype(&DestroyMagickWand)>;
using Colour = std::unique_ptr<PixelWand, decltype(&DestroyPixelWand)>;
using Blob = std::unique_ptr<unsigned char, decltype(&MagickRelinquishMemory)>;
