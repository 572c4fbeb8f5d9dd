#include "sink_element.h"

#include "failure.h"

namespace lk {

long SinkElement::Connect(void* target) {
  image_ = ImageOf(target);
  return 0;
}

long SinkElement::OnData(long code, long p1, void* p2) {
  if (image_) image_->Append(p2, p1 & 0xFFFF);
  return SendNext(code, p1, p2);
}

}  // namespace lk
