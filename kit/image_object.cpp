/*
 * Grows an image's data under a fixed size limit and turns handles into shared objects through one
 * table. Set and Append raise the change count, and a refused or empty append leaves it alone.
 */
#include "image_object.h"

#include <algorithm>

#include "failure.h"

namespace lk {

void ImageObject::Set(uint16_t tag, int32_t value) {
  attributes_.Set(tag, value);
  ++changes_;
}

void ImageObject::Append(const void* bytes, long count) {
  if (count < 0 || (count > 0 && !bytes)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  if (finished_) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  if (count == 0) return;
  const size_t needed = data_.size() + static_cast<size_t>(count);
  if (needed > kMaxImageBytes) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  if (needed > data_.capacity()) {
    CountAllocation();
    // Doubling keeps a run of small appends from reallocating each time: with 100 bytes of
    // capacity and 110 needed, 200 are reserved, never past the limit.
    data_.reserve(std::min(std::max(needed, 2 * data_.capacity()), kMaxImageBytes));
  }
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  data_.insert(data_.end(), from, from + count);
  ++changes_;
}

void ImageObject::KeepFailure(long code) {
  // A later failure does not replace the first.
  if (failure_ == 0) failure_ = code;
}

HandleTable<ImageObject>& Images() {
  static HandleTable<ImageObject> images;
  return images;
}

std::shared_ptr<ImageObject> FindImage(const void* handle) { return Images().Find(HandleOf(handle)); }

std::shared_ptr<ImageObject> ImageOf(const void* handle) {
  std::shared_ptr<ImageObject> image = FindImage(handle);
  if (!image) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return image;
}

}  // namespace lk
