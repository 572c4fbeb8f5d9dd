// Turning an image by quarter turns, for the orientation of a page.
#pragma once

#include "raster.h"

namespace lk {

// The raster turned clockwise by quarterTurns quarter turns (taken modulo
// 4): one and three turns exchange width and length. Every pixel size of a
// raster is turned; the row padding of the result is 0. -4501 for a raster
// without rows.
Raster Turn(const Raster& raster, int quarterTurns);

}  // namespace lk
