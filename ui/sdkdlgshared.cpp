// The state and services that the modal and modeless dialogs share.
#include <atomic>
#include <cstdio>

#include "framework/sdkkit.h"
#include "ui/sdkdlghook.h"
#include "winui/winui.h"

namespace {

// Written by every dialog runner on the host thread; atomic because a
// control's procedure may read it while a runner of another instance
// writes it.
std::atomic<SDKDriverBaseC*> currentDriver{nullptr};

constexpr DWORD kSystemTextSize = 512;

}  // namespace

SDKDriverBaseC* SDKGetCurrentDriver() { return currentDriver.load(); }

void SDKSetCurrentDriver(SDKDriverBaseC* driver) { currentDriver.store(driver); }

void SDKForgetCurrentDriver(SDKDriverBaseC* driver) { currentDriver.compare_exchange_strong(driver, nullptr); }

std::string SDKModelTemplateName(const SDKDriverBaseC& driver, const std::string& name) {
  return name + "_" + std::to_string(driver.GetModelId());
}

void SDKShowDialogError(SDKDriverBaseC& driver, DWORD code) {
  const SDKResourceGuardC resources(&driver);
  char text[kSystemTextSize] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  MessageBoxA(nullptr, text, SDKTranslate("Dialog Error").c_str(), MB_OK | MB_ICONINFORMATION);
}

void SDKShowTagCaption(SDKDriverBaseC& driver, HWND dialog) {
  // Only the first 100 characters of a caption can name a tag.
  char caption[101] = "";
  GetWindowTextA(dialog, caption, sizeof caption);
  if (SDKTagBaseC* tag = driver.FindTagByName(caption)) SetWindowTextA(dialog, tag->GetValueText(0, 0));
}

void SDKSaveWindowTags(SDKDriverBaseC& driver) {
  for (SDKTagBaseC* tag : {driver.GetWindowTag(), driver.GetOptionalTag(SDKOptionalTag::SubWindow)})
    if (tag) tag->SaveValue();
}

void SDKEndWindowTags(SDKDriverBaseC& driver, bool restore) {
  for (SDKTagBaseC* tag : {driver.GetWindowTag(), driver.GetOptionalTag(SDKOptionalTag::SubWindow)}) {
    if (!tag) continue;
    if (restore)
      tag->RestoreValue();
    else
      tag->FlushValue();
  }
}
