#pragma once

#include <juce_graphics/juce_graphics.h>

// Decodes an image file held in memory (PNG or JPEG) into a framework image, refusing one larger
// than maxSide pixels on either side. An invalid image for anything it cannot decode.
//
// The files go to the system's libpng and libjpeg directly, through error paths that end the
// decoding: the framework's own loaders, built on the system libraries, let those libraries carry
// on after an error in a damaged file, which crashes the process. GIF files are refused: the
// framework's GIF decoder indexes outside its tables even on well-formed files.
juce::Image ZELImage_Decode(const void* data, size_t size, int maxSide);
