#include "preview_handover.h"

#include <mutex>

#include "image_object.h"
#include "lk1.h"

namespace lk {

namespace {

// Host threads hand previews over; the handle held is locked.
std::mutex held_lock;
long held_image = 0;

// Holds image (0 for none) and releases the image held before it.
void Hold(long image) {
  long previous = 0;
  {
    std::lock_guard<std::mutex> guard(held_lock);
    previous = held_image;
    held_image = image;
  }
  if (previous && previous != image) Images().Remove(previous);
}

}  // namespace

void ReleasePreviewImage() { Hold(0); }

}  // namespace lk

// An image handle that names no image is held as none.
LK1_API void LkPreviewCallback(void* /*instance*/, void* /*function*/, void* image) {
  lk::Hold(lk::FindImage(image) ? lk::HandleOf(image) : 0);
}
