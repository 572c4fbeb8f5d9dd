// An image object (310 to 315, 319): attributes by TIFF tag and the image's
// data as its producer wrote it, raw rows or a JPEG stream as its
// Compression says. Images are held by handle; a module connected to an
// image keeps it alive after its handle is released.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "attribute_set.h"
#include "handle_table.h"

namespace lk {

// The most data one image holds, and the largest raster the runtime makes:
// more than a page of the largest size in colour at 600 dots per inch.
constexpr size_t kMaxImageBytes = size_t{256} << 20;

class ImageObject {
 public:
  const AttributeSet& Attributes() const { return attributes_; }
  const std::vector<uint8_t>& Data() const { return data_; }
  void Set(uint16_t tag, int32_t value);

  // Appends count bytes. -4501 for a negative count, missing bytes or data
  // past kMaxImageBytes; -4433 once the image is finished; -4500 when the
  // memory cannot be had.
  void Append(const void* bytes, long count);
  // No data is appended after this.
  void Finish() { finished_ = true; }
  // A failed append that could not be answered (314 has no result) is kept,
  // and whatever is made of the image answers it.
  void KeepFailure(long code);
  long Failure() const { return failure_; }
  // Counts every change of the attributes or the data, for those who keep
  // what they made of the image.
  uint32_t Changes() const { return changes_; }

 private:
  AttributeSet attributes_;
  std::vector<uint8_t> data_;
  bool finished_ = false;
  long failure_ = 0;
  uint32_t changes_ = 0;
};

HandleTable<ImageObject>& Images();
// The image a handle names: null, or -4501 thrown by ImageOf, for none.
std::shared_ptr<ImageObject> FindImage(const void* handle);
std::shared_ptr<ImageObject> ImageOf(const void* handle);

}  // namespace lk
