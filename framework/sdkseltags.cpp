// The device-selection settings of the kit. Host thread only.
#include "framework/sdkseltags.h"

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "include/sdkdef.h"
#include "win32/version.h"

namespace {

constexpr uint16_t kConfigurationsTag = 1536;
constexpr uint16_t kPlatenLengthTag = 1291;
constexpr const char* kSelectDevice = "Select Device";
// The SCSI manager 4.7 on Windows 5.1 cannot rescan its buses.
constexpr uint32_t kAspiWithoutRescan = 0x40007;
constexpr DWORD kWindowsMajor = 5;
constexpr DWORD kWindowsMinor = 1;
constexpr long kRescanNow = 1;

// GetVersionExA needs the structure's size filled in before the call. A failed call answers false,
// the same as any other Windows version.
bool IsWindows51() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwMajorVersion == kWindowsMajor && version.dwMinorVersion == kWindowsMinor;
}

}  // namespace

uint16_t SDKTagScannerIdC::GetNumber() { return SDK_TAG_SCANNER_ID; }

std::unique_ptr<SDKChoiceBaseC> SDKTagScannerIdC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceAnyAsciiC>(*this, "", 1);
}

uint16_t SDKTagConfigurationsC::GetNumber() { return kConfigurationsTag; }

// The list's only item is also its default. The caption is static, so the span over it stays valid
// for every choice made here. The driver of whichever setting asks first supplies the resources
// for the translation.
std::unique_ptr<SDKChoiceBaseC> SDKTagConfigurationsC::CreateOwnChoice() {
  // Translated once, at the first use, for the life of the module; the
  // language makes that first use safe from any thread.
  static const SDKAsciiChoiceItemC caption = [this] {
    const SDKResourceGuardC resources(&GetDriver());
    return SDKAsciiChoiceItemC(SDKTranslate(kSelectDevice).c_str(), 0, 0);
  }();
  return std::make_unique<SDKChoiceListAsciiC>(std::span(&caption, 1), caption, GetValueLists());
}

// Any value but 1 does nothing. The buses are rescanned before the device list is reset, so that
// an enumeration after the reset meets the new state of the buses. A driver without a device list
// still gets its rescan.
void SDKTagRescanC::SetValue(long, long v) {
  if (v != kRescanNow) return;
  SDKDriverBaseC& driver = GetDriver();
  driver.RescanBus();
  if (ConfigListTagBaseC* deviceList = driver.GetDeviceListTag()) deviceList->ResetDeviceList();
}

// Two independent conditions can disable the setting. The SCSI manager's version is asked for only
// on Windows 5.1. A driver that lacks "NotUsingCitrix" counts as not using Citrix, so the setting
// stays enabled.
bool SDKTagRescanC::IsEnabled() {
  SDKDriverBaseC& driver = GetDriver();
  if (IsWindows51() && driver.GetAspiVersion() == kAspiWithoutRescan) return false;
  SDKTagBaseC* notUsingCitrix = driver.FindTagByName("NotUsingCitrix");
  return !notUsingCitrix || notUsingCitrix->GetLong(0) != 0;
}

std::unique_ptr<SDKChoiceBaseC> SDKTagRescanC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(0), SDKRatC(1), SDKRatC(1), SDKRatC(0), 1, GetValueLists());
}

// The number depends on the capabilities of the moment: 0 hides the setting, so a change of
// scanner can make it appear or vanish. Both the flatbed bit and a length of at least 1 are
// needed.
uint16_t SDKTagPlatenLengthC::GetNumber() {
  const SDKCapabilitiesC& caps = GetDriver().GetCapabilities();
  const bool flatbed = (caps.sourceFlags & SDK_SOURCE_FLATBED) != 0;
  return flatbed && caps.platenLength.ToLong() >= 1 ? kPlatenLengthTag : 0;
}

// Inches times lines per inch: a platen of 14 inches at 300 gives the single value 4200. The
// product is taken when the choice is created, from the Y resolution at that time. Without a Y
// resolution setting there is no meaningful length, so this throws.
std::unique_ptr<SDKChoiceBaseC> SDKTagPlatenLengthC::CreateOwnChoice() {
  SDKTagBaseC* yResolution = GetDriver().GetStartTag(SDKStartTag::YResolution);
  if (!yResolution) SDKThrow(SDK_ERR_NO_SUCH_TAG);
  const SDKRatC lines = GetDriver().GetCapabilities().platenLength.Multiply(yResolution->GetRat());
  return std::make_unique<SDKChoiceOneLongC>(lines.ToLong());
}
