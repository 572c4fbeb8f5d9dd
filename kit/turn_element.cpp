/*
 * Holds a window back until a later message ends it, then sends on what MakeOutput makes of it.
 * Window creates the object on first use and OnData appends to it; OnNewLevel and OnEndLevel both
 * call EndWindow before passing on their own message.
 */
#include "turn_element.h"

#include "elements.h"
#include "failure.h"
#include "image_output.h"
#include "image_tags.h"

namespace lk {

TurnElement::TurnElement(std::optional<long> compression) {
  if (compression) asked_.Set(kTagCompression, *compression);
}

uint16_t TurnElement::Id() const { return kTurnElementId; }

ImageObject& TurnElement::Window() {
  if (!window_) {
    CountAllocation();
    window_ = std::make_unique<ImageObject>();
  }
  return *window_;
}

long TurnElement::EndWindow() {
  if (!window_) return 0;
  // Taken out of window_ first, so a window that fails to be sent is not tried again and the next
  // one starts empty.
  const std::unique_ptr<ImageObject> window = std::move(window_);
  const ImageOutput output = MakeOutput(*window, asked_);
  const long answer = SendAttributes(output.attributes);
  return answer < 0 ? answer : SendData(output.bytes.data(), output.bytes.size());
}

long TurnElement::OnNewLevel(long code, long p1, void* p2) {
  const long ended = EndWindow();
  // Unlike in OnEndLevel, a failure here keeps the message from going on.
  return ended < 0 ? ended : Module::OnNewLevel(code, p1, p2);
}

// The level ends below as well, whether or not the window could be sent.
long TurnElement::OnEndLevel(long code, long p1, void* p2) {
  const long ended = Answer([&] { return EndWindow(); });
  const long answer = SendNext(code, p1, p2);
  return ended < 0 ? ended : answer;
}

long TurnElement::OnData(long /*code*/, long p1, void* p2) {
  Window().Append(p2, p1 & 0xFFFF);
  return 0;
}

}  // namespace lk
