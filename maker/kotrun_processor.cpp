/*
 * Holds page records to a fixed shape and runs the filter on them. CheckGeometry comes before a
 * processor exists and decides which shape it may be built with; Process then checks both images
 * against that shape before Despeckle touches a pixel. No call changes the processor.
 */
#include "kotrun_processor.h"

#include <new>

#include "despeckle.h"

namespace maker {

// The first failing check decides the answer: a resolution of 0 gives kKotrunBadParameter and 1201
// gives kKotrunOverResolution, but with 1 bit per pixel both give kKotrunBitCount.
int32_t KotrunDespeckler::CheckGeometry(const GeometryRecord& geometry, const ScanRecord& scan) {
  if (geometry.bitsPerPixel != 8) return kKotrunBitCount;
  if (geometry.inputWidth == 0 || geometry.inputLength == 0) return kKotrunDataLack;
  if (scan.version != 1 || scan.resolution == 0) return kKotrunBadParameter;
  if (scan.resolution > kMaxResolution) return kKotrunOverResolution;
  // The filter keeps the page's shape; it makes no other output.
  if (geometry.outputWidth != geometry.inputWidth || geometry.outputLength != geometry.inputLength ||
      geometry.outputBytesPerLine != geometry.inputBytesPerLine) {
    return kKotrunBadParameter;
  }
  const PlaneShape shape{geometry.inputWidth, geometry.inputLength, geometry.inputBytesPerLine};
  return PlaneFits(shape, 8) ? kKotrunOk : kKotrunBadParameter;
}

int32_t KotrunDespeckler::CheckImage(const ImageRecord& image) const {
  if (image.bitsPerPixel != 8) return kKotrunBitCount;
  if (!image.pixels) return kKotrunDataLack;
  if (image.width != shape_.width || image.length != shape_.length || image.bytesPerLine != shape_.bytesPerLine) {
    return kKotrunBadParameter;
  }
  return kKotrunOk;
}

int32_t KotrunDespeckler::Process(const ImageRecord* input, const ImageRecord* output) {
  if (!input || !output) return kKotrunBadParameter;
  if (const int32_t result = CheckImage(*input); result != kKotrunOk) return result;
  if (const int32_t result = CheckImage(*output); result != kKotrunOk) return result;
  const uint32_t bytes = PlaneBytes(shape_);
  // Despeckle reads each input line again after writing the output line of the same number, so
  // shared memory would feed filtered pixels back in.
  if (Overlap(input->pixels, bytes, output->pixels, bytes)) return kKotrunBadParameter;
  try {
    Despeckle(input->pixels, shape_.bytesPerLine, output->pixels, shape_);
  } catch (const std::bad_alloc&) {
    // The line buffers are made before the first pixel is written, so the output page is unchanged
    // here.
    return kKotrunNoMemory;
  }
  return kKotrunOk;
}

}  // namespace maker
