// "ZEFMOVRA" (and "ZEFFPACK"), the kit's sink: the next module of a chain
// whose output is to become an image. Connected to an image (70), it keeps
// every tag value it is sent as an attribute of the image and appends the
// bytes of every ZEF_DRV_DATA to the image's data; ZEF_TAG_GET_LONG answers
// the image's attributes. Without an image it keeps nothing. A failed append
// is its answer to that ZEF_DRV_DATA.
#pragma once

#include <memory>

#include "image_object.h"
#include "module.h"

namespace lk {

class SinkElement : public Module {
 public:
  explicit SinkElement(uint16_t id) : id_(id) {}
  uint16_t Id() const override { return id_; }
  long Connect(void* target) override;

 protected:
  void Keep(uint16_t tag, int32_t value) override;
  std::optional<int32_t> Kept(uint16_t tag) override;
  long OnData(long code, long p1, void* p2) override;

 private:
  uint16_t id_;
  std::shared_ptr<ImageObject> image_;
};

}  // namespace lk
