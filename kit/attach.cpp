// The runtime's life in a process: every open instance of a module attaches
// once and detaches once. When the last one detaches, what the runtime loaded
// or was handed for them goes: the localisations, the module selection and
// the preview image.
#include <mutex>

#include "lk1.h"
#include "preview_handover.h"
#include "translation_store.h"

namespace {

// Instances open and close on any host thread; the count is locked so that
// the last detach and a new attach are ordered.
std::mutex attach_lock;
long attach_count = 0;

}  // namespace

LK1_API void LkAttach(void) {
  std::lock_guard<std::mutex> guard(attach_lock);
  ++attach_count;
}

// A detach without an attach changes nothing.
LK1_API void LkDetach(void) {
  std::lock_guard<std::mutex> guard(attach_lock);
  if (attach_count == 0) return;
  if (--attach_count == 0) {
    lk::TranslationStore::Instance().Clear();
    lk::ReleasePreviewImage();
  }
}
