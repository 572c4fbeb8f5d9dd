// The image operations: making and releasing image objects, their
// attributes and their data. An unknown handle is refused with -4501 where
// the operation answers, and changes nothing where it does not.
#include <memory>

#include "failure.h"
#include "image_object.h"
#include "lk1.h"

namespace {

bool IsTag(long tag) { return tag > 0 && tag <= 0xFFFF; }

long Write(lk::ImageObject& image, const void* bytes, long count) {
  return lk::Answer([&] {
    image.Append(bytes, count);
    return 0L;
  });
}

}  // namespace

LK1_API long LkCreateImage(void** image) {
  if (!image) return SDK_ERR_NOT_SUPPORTED;
  *image = nullptr;
  return lk::Answer([&] {
    lk::CountAllocation();
    *image = lk::PointerOf(lk::Images().Add(std::make_shared<lk::ImageObject>()));
    return 0L;
  });
}

LK1_API void LkReleaseImage(void* image) { lk::Images().Remove(lk::HandleOf(image)); }

// A tag outside 1 to 65535 is not kept.
LK1_API void LkSetImageAttribute(void* image, long tag, long value) {
  std::shared_ptr<lk::ImageObject> found = lk::FindImage(image);
  if (found && IsTag(tag)) found->Set(static_cast<uint16_t>(tag), value);
}

// -4502 for a tag the image has no value of.
LK1_API long LkGetImageAttribute(void* image, long tag, long* value) {
  std::shared_ptr<lk::ImageObject> found = lk::FindImage(image);
  if (!found || !value) return SDK_ERR_NOT_SUPPORTED;
  const auto held = IsTag(tag) ? found->Attributes().Find(static_cast<uint16_t>(tag)) : std::nullopt;
  if (!held) return SDK_ERR_NO_SUCH_TAG;
  *value = *held;
  return 0;
}

LK1_API void LkAppendImageData(void* image, const void* bytes, long count) {
  std::shared_ptr<lk::ImageObject> found = lk::FindImage(image);
  if (!found) return;
  const long result = Write(*found, bytes, count);
  if (result < 0) found->KeepFailure(result);
}

LK1_API void LkFinishImage(void* image) {
  if (std::shared_ptr<lk::ImageObject> found = lk::FindImage(image)) found->Finish();
}

LK1_API long LkWriteImageBytes(void* image, const void* bytes, long count) {
  std::shared_ptr<lk::ImageObject> found = lk::FindImage(image);
  return found ? Write(*found, bytes, count) : SDK_ERR_NOT_SUPPORTED;
}
