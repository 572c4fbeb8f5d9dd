/*
 * Stores what a chain sends in the connected image and passes data on even without one.
 */
#include "sink_element.h"

#include "failure.h"

namespace lk {

long SinkElement::Connect(void* target) {
  image_ = ImageOf(target);
  return 0;
}

void SinkElement::Keep(uint16_t tag, int32_t value) {
  if (image_) image_->Set(tag, value);
}

std::optional<int32_t> SinkElement::Kept(uint16_t tag) {
  return image_ ? image_->Attributes().Find(tag) : std::nullopt;
}

long SinkElement::OnData(long code, long p1, void* p2) {
  // The byte count is the low 16 bits of p1.
  if (image_) image_->Append(p2, p1 & 0xFFFF);
  return SendNext(code, p1, p2);
}

}  // namespace lk
