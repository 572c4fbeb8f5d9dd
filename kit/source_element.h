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
  // The output for the attributes asked so far, made once for them.
  std::shared_ptr<const ImageOutput> Output();

 protected:
  AttributeSet* Attributes() override { return &asked_; }
  long OnSetLong(uint16_t tag, long value) override;
  long OnSetRational(uint16_t tag, const long* pair) override;
  long OnGetLong(uint16_t tag, long* value) override;
  long OnNewLevel(long code, long p1, void* p2) override;
  long OnForward(long code, long p1, void* p2) override;
  long OnData(long code, long p1, void* p2) override;

 private:
  // Starts sending the window: its attributes go to the next module.
  long StartWindow();

  std::shared_ptr<ImageObject> image_;
  AttributeSet asked_;
  std::shared_ptr<const ImageOutput> output_;   // null until needed, and after a change
  std::shared_ptr<const ImageOutput> sending_;  // the window a transfer sends
  size_t sent_ = 0;
};

}  // namespace lk
