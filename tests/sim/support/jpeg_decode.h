// Decoding a JPEG stream in the tests, to compare it with the page the
// scanner rendered.
#pragma once

#include "sim/bytes.h"
#include "sim/page_renderer.h"

namespace simtest {

// Throws std::runtime_error when the stream is not a JPEG libjpeg can read.
krvsim::Raster DecodeJpeg(const krvsim::Bytes& stream);

}  // namespace simtest
