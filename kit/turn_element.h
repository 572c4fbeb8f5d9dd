// "ZEFROT", the kit's turning element: it stands between a module that
// sends windows (the driver, a source) and the next module, and sends each
// window on turned by the Orientation (274) the window carries.
//
// A window is what arrives from ZEF_DRV_NZONE (or the first tag or data)
// to the next N- or E-message: its tag values are kept as the window's
// attributes and its ZEF_DRV_DATA bytes as its data, and nothing of them
// goes on yet. When the window ends, its output (image_output.h) goes to the
// next module: its attributes as tag messages, then its bytes as ZEF_DRV_DATA
// in pieces of at most 8192 bytes; then the message that ended it. The
// output keeps the window's compression, or as "ZEFROT,n" has Compression n.
#pragma once

#include <memory>
#include <optional>

#include "image_object.h"
#include "module.h"

namespace lk {

class TurnElement : public Module {
 public:
  explicit TurnElement(std::optional<long> compression);
  uint16_t Id() const override;

 protected:
  void Keep(uint16_t tag, int32_t value) override { Window().Set(tag, value); }
  std::optional<int32_t> Kept(uint16_t tag) override { return Window().Attributes().Find(tag); }
  long OnNewLevel(long code, long p1, void* p2) override;
  long OnEndLevel(long code, long p1, void* p2) override;
  long OnData(long code, long p1, void* p2) override;

 private:
  ImageObject& Window();
  // Sends the window held, if any, on; answers the first failure.
  long EndWindow();

  AttributeSet asked_;
  std::unique_ptr<ImageObject> window_;
};

}  // namespace lk
