// "FROMZEFM", the kit's source element: it delivers the image it is
// connected to (70) as the attributes it is asked for (see image_output.h).
//
// Its output is read by readers (88) or sent down the chain by a transfer
// (35): at ZEF_DRV_FORWARD it sends the window's attributes to the next
// module, and each ZEF_DRV_DATA fills the caller's buffer with the next
// bytes, sends them on as ZEF_DRV_DATA with that count, and answers the
// count; past the last byte it answers -4522 (as a status). ZEF_DRV_NZONE
// starts the window over. ZEF_TAG_GET_LONG answers the output's attributes.
// While no image is connected, whatever needs the output fails with -4433.
#pragma once

#include <cstddef>
#include <memory>

#include "image_object.h"
#include "image_output.h"
#include "module.h"

namespace lk {

class SourceElement : public Module {
 public:
  uint16_t Id() const override;
  long Connect(void* target) override;
  // The output for the attributes asked so far, made again only when they
  // or the image changed.
  std::shared_ptr<const ImageOutput> Output();

 protected:
  // A value set is asked of the output; a value read is the output's.
  void Keep(uint16_t tag, int32_t value) override;
  std::optional<int32_t> Kept(uint16_t tag) override { return Output()->attributes.Find(tag); }
  long OnNewLevel(long code, long p1, void* p2) override;
  long OnForward(long code, long p1, void* p2) override;
  long OnData(long code, long p1, void* p2) override;

 private:
  // Starts sending the window: its attributes go to the next module.
  long StartWindow();

  std::shared_ptr<ImageObject> image_;
  AttributeSet asked_;
  std::shared_ptr<const ImageOutput> output_;  // null until needed, and after a change
  uint32_t outputChanges_ = 0;                 // the image's change count when it was made
  std::shared_ptr<const ImageOutput> sending_;  // the window a transfer sends
  size_t sent_ = 0;
};

}  // namespace lk
