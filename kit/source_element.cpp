/*
 * Makes the connected image's output on demand and sends it down the chain in pieces. Output
 * caches the result; StartWindow holds on to one in sending_, and OnData copies from that and
 * advances sent_. A later Keep or Connect therefore leaves a window in progress unchanged.
 */
#include "source_element.h"

#include <algorithm>
#include <cstring>

#include "elements.h"
#include "failure.h"

namespace lk {

uint16_t SourceElement::Id() const { return kSourceElementId; }

long SourceElement::Connect(void* target) {
  image_ = ImageOf(target);
  output_.reset();
  return 0;
}

std::shared_ptr<const ImageOutput> SourceElement::Output() {
  if (!image_) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  if (!output_ || outputChanges_ != image_->Changes()) {
    output_ = std::make_shared<const ImageOutput>(MakeOutput(*image_, asked_));
    outputChanges_ = image_->Changes();
  }
  return output_;
}

void SourceElement::Keep(uint16_t tag, int32_t value) {
  asked_.Set(tag, value);
  output_.reset();
}

long SourceElement::OnNewLevel(long code, long p1, void* p2) {
  // With no window held, the next OnData starts again at the first byte.
  if ((code & 0xFFFF) == ZEF_DRV_NZONE) sending_.reset();
  return Module::OnNewLevel(code, p1, p2);
}

long SourceElement::StartWindow() {
  sending_ = Output();
  sent_ = 0;
  return SendAttributes(sending_->attributes);
}

long SourceElement::OnForward(long code, long p1, void* p2) {
  const long answer = StartWindow();
  return answer < 0 ? answer : SendNext(code, p1, p2);
}

long SourceElement::OnData(long /*code*/, long p1, void* p2) {
  if (!sending_) {
    const long answer = StartWindow();
    if (answer < 0) return answer;
  }
  const size_t capacity = static_cast<size_t>(p1 & 0xFFFF);
  if (capacity == 0) return 0;
  if (!p2) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const std::vector<uint8_t>& bytes = sending_->bytes;
  // 100 bytes at capacity 64 go out as 64, then 36; the next call throws kNoMoreData.
  const size_t n = std::min(capacity, bytes.size() - sent_);
  if (n == 0) SDKThrow(kNoMoreData);
  std::memcpy(p2, bytes.data() + sent_, n);
  sent_ += n;
  const long answer = SendNext(ZEF_DRV_DATA, static_cast<long>(n), p2);
  // A failure of the next module replaces the count, though sent_ has already moved on.
  return answer < 0 ? answer : static_cast<long>(n);
}

}  // namespace lk
