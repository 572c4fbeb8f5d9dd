// What an image module makes of an image: the attributes and the bytes it
// delivers.
//
// An image's own attributes describe its data; a module's asked attributes
// say what is wanted of it. The output takes every attribute of the image,
// then every asked one over it, and then makes three of them true:
// - Compression (259): 1 delivers raw rows, 6 a JPEG stream; any other value
//   only where no change is needed.
// - PlanarConfiguration (284): 1 puts the samples of a pixel side by side,
//   2 in separate planes (whole-byte samples only).
// - Orientation (274): the asked one, else the image's, says how far the data
//   is turned: 1 not at all, 2, 3 and 4 one, two and three quarter turns
//   clockwise. The output is upright and says 1; one and three turns exchange
//   width and length and the two resolutions.
// Width, length, samples per pixel and bits per sample are the data's, asked
// or not: the runtime does not scale and does not change the pixel depth.
// Photometric interpretation and the other attributes are carried as they
// are. Raw rows are as long as their data (a part row completed with zeros);
// a JPEG stream is as large as its picture.
//
// When nothing is to change, or the image has no data, the bytes are the
// image's own, whatever their compression. Otherwise the image is decoded
// (raw or JPEG), turned and encoded: -4501 when that cannot be done, such as
// an orientation other than 1 to 4, a compression other than 1 or 6, a raw
// image without a width, or a JPEG of other than 8-bit gray or RGB samples.
// A failed append to the image (kept by the image) is answered first.
#pragma once

#include <cstdint>
#include <vector>

#include "attribute_set.h"
#include "image_object.h"

namespace lk {

struct ImageOutput {
  AttributeSet attributes;
  std::vector<uint8_t> bytes;
};

ImageOutput MakeOutput(const ImageObject& image, const AttributeSet& asked);

}  // namespace lk
