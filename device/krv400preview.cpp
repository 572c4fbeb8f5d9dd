// The device's preview function and its preview session. Host thread.
#include "device/krv400preview.h"

#include <cstdint>
#include <memory>
#include <new>

#include "device/krv400.h"
#include "include/sdktiff.h"
#include "kit/lk1.h"
#include "winui/cursor.h"

namespace {

constexpr char kImageSinkModule[] = "ZEFMOVRA";
constexpr long kPreviewMaxResolution = 200;
constexpr uint16_t kTagScanType = 0x514;
constexpr long kScanTypeDuplex = 4;
constexpr long kScanTypeSimplex = 3;
// The choice item that asks for a setting's maximum.
constexpr uint32_t kItemMaximum = 0xFFFE;
constexpr long kTransferBufferSize = 8192;

// A message through the instance's own record, as the host's would come;
// 0 when the record has no route.
long SendOwn(const SDKChainRecord& own, uint16_t code, long p1, void* p2) {
  return own.route ? own.route(own.context, code, p1, p2) : 0;
}


// The largest value the setting with that host number offers, asked as
// the host asks it.
long AskMaximum(const SDKChainRecord& own, uint16_t tag, long& value) {
  return SendOwn(own, ZEF_CHOICE_GET_LONG, static_cast<long>(kItemMaximum << 16 | tag), &value);
}

}  // namespace

long KRV400DriverC::SetPreviewSettings(const SDKChainRecord& own) {
  Window.SetLongAll(1);
  const SDKRatC dpi = XResolution.GetRat();
  if (int64_t{dpi.numerator} > int64_t{kPreviewMaxResolution} * dpi.denominator)
    XResolution.SetRatAll(kPreviewMaxResolution, 1);
  long scanType = ScanType.GetLong(0);
  if (scanType == kScanTypeDuplex) scanType = kScanTypeSimplex;
  // Through the dispatcher, as the host's setting would go; what the
  // modules after this one answer is theirs.
  SendOwn(own, ZEF_TAG_SET_LONG, kTagScanType, reinterpret_cast<void*>(scanType));
  XPosition.SetLongAll(0);
  YPosition.SetLongAll(0);
  long width = 0;
  long length = 0;
  long answer = AskMaximum(own, SDK_TAG_IMAGE_WIDTH, width);
  if (answer == 0) answer = AskMaximum(own, SDK_TAG_IMAGE_LENGTH, length);
  if (answer != 0) return answer;
  ImageWidth.SetLongAll(width);
  ImageLength.SetLongAll(length);
  Crop.SetLongAll(0);
  Deskew.SetLongAll(0);
  return 0;
}

namespace {

// The page through the instance's own record into the sink, with the wait
// cursor shown.
long RunTransfer(SDKChainRecord own) {
  const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kTransferBufferSize]());
  const long result = buffer ? LkRunTransfer(&own, buffer.get(), kTransferBufferSize) : SDK_ERR_OUT_OF_MEMORY;
  SetCursor(previous);
  return result;
}

}  // namespace

long KRV400DriverC::ScanIntoImage(const SDKChainRecord& own, void** image, LkModuleRecord& sink) {
  long result = SetPreviewSettings(own);
  if (result != 0) return result;
  if (*image) LkReleaseImage(*image);
  *image = nullptr;
  result = LkCreateImage(image);
  if (result == 0) result = LkOpenModule(nullptr, kImageSinkModule, &sink, 0);
  if (result == 0) result = LkConnectModule(&sink, 0, *image);
  if (result != 0) return result;
  ScanAhead.SetLongAll(0);
  result = SendOwn(own, ZEF_DRV_SETNEXT, reinterpret_cast<long>(&sink), nullptr);
  return result != 0 ? result : RunTransfer(own);
}

long KRV400DriverC::RunKitImageSession(long, void** image, void*, void*) {
  if (!image) return SDK_ERR_NOT_SUPPORTED;
  const SDKChainRecord own = GetInstanceBlock() ? GetInstanceBlock()->own : SDKChainRecord{};
  SaveValue(0);
  // The next module the host may have set is put back after the session.
  SDKChainRecord next{};
  GetChainRecord(&next);
  LkModuleRecord sink{};
  long result = 0;
  try {
    result = ScanIntoImage(own, image, sink);
  } catch (...) {
    result = SDKCaughtCode();
  }
  if (own.route) SendOwn(own, ZEF_DRV_SETNEXT, reinterpret_cast<long>(&next), nullptr);
  if (sink.entry) LkCloseModule(&sink);
  if (result != 0 && *image) {
    LkReleaseImage(*image);
    *image = nullptr;
  }
  RestoreValue(0);
  return result;
}

long WINAPI DevicePreviewCallback(SDKInstanceBlock* block, HWND, long) {
  auto* driver = block ? dynamic_cast<KRV400DriverC*>(block->driver) : nullptr;
  if (!driver) return 0;
  void* image = nullptr;
  long result = 0;
  try {
    result = driver->RunKitImageSession(0, &image, nullptr, nullptr);
  } catch (...) {
    result = SDKCaughtCode();
  }
  // The image and its callback go to whoever shows the preview; a failed
  // session removes the callback of an earlier one.
  const SDKHostCallback callback = result == 0 ? &DevicePreviewImageFunc : nullptr;
  void* const context = result == 0 ? image : nullptr;
  SendOwn(block->own, SDK_MSG_SET_CALLBACK, reinterpret_cast<long>(callback), context);
  LkPreviewCallback(SDKDriverBaseC::GetInstance(), reinterpret_cast<void*>(callback), context);
  SendOwn(block->own, SDK_MSG_SET_CALLBACK, reinterpret_cast<long>(callback), context);
  return result;
}
