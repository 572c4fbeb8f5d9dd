// The preview window's callback on the device's preview image.
#include <mutex>

#include "device/krv400preview.h"
#include "include/sdktiff.h"
#include "kit/lk1.h"

namespace {

constexpr long kImageView = 1;
// The keys every new view starts with, and how they are set.
struct ViewKey {
  long key;
  long value;
};
constexpr ViewKey kInitialKeys[] = {{4096, 0}, {4098, 4}, {4099, 1}};
constexpr long kKeySetFlag = 1;
// Keys below this name no image attribute.
constexpr uint16_t kFirstImageKey = 256;
constexpr long kDrawFlags = 0x8000;
constexpr long kDrawMode = 2;
constexpr uint32_t kLowHalf = 0xFFFF;

// The process's one view object of the device's preview; host threads,
// locked.
class PreviewViewC {
 public:
  // Destroys the view held and makes a new one; a view that cannot be made
  // leaves none, and the failure is answered.
  long Create() {
    const std::lock_guard<std::mutex> guard(lock_);
    DestroyHeld();
    return MakeHeld();
  }
  void Destroy() {
    const std::lock_guard<std::mutex> guard(lock_);
    DestroyHeld();
  }
  // Runs `use` on the view, made first when there is none; answers the
  // failure to make one, or what `use` answers.
  template <class Use>
  long With(Use use) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (!view_) {
      const long made = MakeHeld();
      if (made != 0) return made;
    }
    return use(view_);
  }

 private:
  void DestroyHeld() {
    if (view_) LkReleaseView(view_);
    view_ = nullptr;
  }
  long MakeHeld() {
    void* view = nullptr;
    long result = LkCreateView(&view, kImageView);
    for (const ViewKey& key : kInitialKeys) {
      if (result == 0) result = LkSetViewKey(view, key.key, 0, kKeySetFlag, key.value);
    }
    if (result != 0) {
      if (view) LkReleaseView(view);
      return result;
    }
    view_ = view;
    return 0;
  }

  std::mutex lock_;
  void* view_ = nullptr;
};

PreviewViewC& DeviceView() {
  static PreviewViewC view;
  return view;
}

long GetKey(uint16_t key, long parameter, void* image) {
  if (key < kFirstImageKey) return SDK_ERR_NO_SUCH_TAG;
  const bool size = key == SDK_TAG_IMAGE_WIDTH || key == SDK_TAG_IMAGE_LENGTH;
  const bool resolution = key == SDK_TAG_X_RESOLUTION || key == SDK_TAG_Y_RESOLUTION;
  if (!size && !resolution) return SDK_ERR_NO_SUCH_TAG;
  long* out = reinterpret_cast<long*>(parameter);
  if (!out) return SDK_ERR_NOT_SUPPORTED;
  long value = 0;
  const long read = LkGetImageAttribute(image, key, &value);
  if (read != 0) return read;
  if (size) {
    out[0] = value;
  } else {
    // Numerator in the low half, denominator in the high half.
    out[0] = static_cast<long>(static_cast<uint32_t>(value) & kLowHalf);
    out[1] = static_cast<long>(static_cast<uint32_t>(value) >> 16);
  }
  return 0;
}

long Draw(long parameter, void* image) {
  const auto* request = reinterpret_cast<const SDKPreviewDrawRequest*>(parameter);
  if (!request || request->size != SDK_PREVIEW_DRAW_REQUEST_SIZE) return SDK_ERR_NOT_SUPPORTED;
  return DeviceView().With([&](void* view) {
    return LkDrawImage(nullptr, request->dc, image, view, kDrawFlags, request->client, request->clip, 0, 0,
                       kDrawMode, 0, 0);
  });
}

}  // namespace

long WINAPI DevicePreviewImageFunc(long message, long parameter, void* context) {
  const auto number = static_cast<uint16_t>(static_cast<uint32_t>(message) & kLowHalf);
  const auto key = static_cast<uint16_t>(static_cast<uint32_t>(message) >> 16);
  if (number == SDK_PREVIEW_DESTROY_VIEW) {
    DeviceView().Destroy();
    return 0;
  }
  if (number < SDK_PREVIEW_CREATE_VIEW || number > SDK_PREVIEW_DRAW) return SDK_ERR_PREVIEW_UNHANDLED;
  if (!context) return SDK_ERR_NO_PREVIEW_IMAGE;
  switch (number) {
    case SDK_PREVIEW_CREATE_VIEW:
      // A view that cannot be made now is made again at the next use.
      DeviceView().Create();
      return 0;
    case SDK_PREVIEW_GET_KEY:
      return GetKey(key, parameter, context);
    case SDK_PREVIEW_SET_KEY:
      return DeviceView().With([&](void* view) { return LkSetViewKey(view, key, 0, kKeySetFlag, parameter); });
    default:
      return Draw(parameter, context);
  }
}
