/*
 * Answers at once when bit 0 of the flags is clear; otherwise translates the text and caption,
 * shows them and returns only after the user has dismissed the box.
 */
#include "transport/sdknetbox.h"

#include <string>

#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "winui/msgbox.h"

namespace {

constexpr const char* kCaption = "Network Scanner";

}  // namespace

long SDKNetworkRefusal(SDKDriverBaseC& driver, uint32_t flags, const char* text, long withBox, long withoutBox) {
  if (!(flags & SDK_NET_FLAG_BOXES)) return withoutBox;
  const SDKResourceGuardC resources(&driver);
  const std::string shown = SDKTranslate(text);
  const std::string caption = SDKTranslate(kCaption);
  MessageBoxA(nullptr, shown.c_str(), caption.c_str(), MB_ICONINFORMATION);
  return withBox;
}
