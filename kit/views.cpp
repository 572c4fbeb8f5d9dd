// Views and drawing (320 to 322, 342), as lk1.h tells.
#include <map>
#include <memory>

#include "failure.h"
#include "handle_table.h"
#include "lk1.h"

namespace {

// The one kind of view the callers make.
constexpr long kImageView = 1;

// A view is used by the thread that draws with it.
struct View {
  std::map<long, long> keys;
};

lk::HandleTable<View>& Views() {
  static lk::HandleTable<View> views;
  return views;
}

}  // namespace

LK1_API long LkCreateView(void** view, long kind) {
  if (!view) return SDK_ERR_NOT_SUPPORTED;
  *view = nullptr;
  if (kind != kImageView) return SDK_ERR_NOT_SUPPORTED;
  return lk::Answer([&] {
    lk::CountAllocation();
    *view = lk::PointerOf(Views().Add(std::make_shared<View>()));
    return 0L;
  });
}

LK1_API void LkReleaseView(void* view) { Views().Remove(lk::HandleOf(view)); }

LK1_API long LkSetViewKey(void* view, long key, long /*zero*/, long /*flag*/, long value) {
  std::shared_ptr<View> found = Views().Find(lk::HandleOf(view));
  if (!found) return SDK_ERR_NOT_SUPPORTED;
  if (key < 1 || key > 0xFFFF) return SDK_ERR_NO_SUCH_TAG;
  found->keys[key] = value;
  return 0;
}

LK1_API long LkDrawImage(HWND /*window*/, void* /*dc*/, void* /*image*/, void* /*view*/, long /*flags*/,
                         const void* /*destination*/, const void* /*clip*/, long /*zero1*/, long /*zero2*/,
                         long /*mode*/, long /*zero3*/, long /*zero4*/) {
  return SDK_ERR_NOT_SUPPORTED;
}
