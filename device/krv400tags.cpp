// The choices of the driver's settings that are declared as data.
#include "device/krv400tags.h"

#include <string_view>

#include "framework/sdkdrvr.h"
#include "framework/sdktext.h"

namespace {

// How the scanner's network link names the scanners it reaches.
constexpr const char* kOwnNetworkPrefix = "TOVAK Network - ";

const SDKLongC kSwitch[] = {0, 1};
const SDKLongC kSubWindows[] = {0};
const SDKLongC kUnits[] = {0, 1, 2, 3};
constexpr long kUnitsDefault = SDK_UNIT_INCHES;
const SDKLongC kAllTurns[] = {1, 2, 3, 4};
const SDKLongC kHalfTurn[] = {1, 3};
const SDKLongC kPageTurn[] = {1, 2};
const SDKLongC kNoTurn[] = {1};

}  // namespace

std::unique_ptr<SDKChoiceBaseC> KRV400LongListTagC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceListLongC>(items_, default_, GetValueLists());
}

std::unique_ptr<SDKChoiceBaseC> KRV400LongRangeTagC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(minimum_), SDKRatC(maximum_), SDKRatC(step_), SDKRatC(default_),
                                           1, GetValueLists());
}

std::unique_ptr<SDKChoiceBaseC> KRV400TextTagC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceAnyAsciiC>(*this, default_, 1);
}

bool KRV400Config1TagC::IsListedWithoutInquiry(const std::string& device) {
  const std::string prefix = device.substr(0, std::string_view(kOwnNetworkPrefix).size());
  return SDKEqualsNoCase(prefix.c_str(), kOwnNetworkPrefix) || ConfigListTagBaseC::IsListedWithoutInquiry(device);
}

template <class Standard>
KRV400AutoLevelTagC<Standard>::KRV400AutoLevelTagC(SDKDriverBaseC& driver)
    : SDKListedTagC<Standard>(driver, kSwitch, 0) {}

template <class Standard>
bool KRV400AutoLevelTagC<Standard>::IsEnabled() {
  return this->GetDriver().IsImageType(SDK_KIND_BITONAL);
}

template class KRV400AutoLevelTagC<SDKTagBrightnessAutoC>;
template class KRV400AutoLevelTagC<SDKTagContrastAutoC>;

std::unique_ptr<SDKChoiceBaseC> KRV400ScanOrientationTagC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const bool kitTurns = d.GetCapabilities().kitOrientation;
  const bool pageTurns = d.CanTurnPage();
  std::span<const SDKLongC> items = kNoTurn;
  if (kitTurns && pageTurns)
    items = kAllTurns;
  else if (kitTurns)
    items = kHalfTurn;
  else if (pageTurns)
    items = kPageTurn;
  return std::make_unique<SDKChoiceListLongC>(items, 1, GetValueLists());
}

KRV400ScanSettingsC::KRV400ScanSettingsC(SDKDriverBaseC& driver)
    : window(driver),
      subWindow(driver, kSubWindows, 0),
      units(driver, kUnits, kUnitsDefault),
      samplesPerPixel(driver),
      bitsPerSample(driver),
      compression(driver),
      photoMetric(driver),
      mode(driver),
      scanOrientation(driver),
      dataOrientation(driver),
      xResolution(driver),
      yResolution(driver),
      pageSize(driver),
      xPositionInch(driver),
      yPositionInch(driver),
      imageWidthInch(driver),
      imageLengthInch(driver),
      xPosition(driver),
      yPosition(driver),
      imageWidth(driver),
      imageLength(driver),
      useOldAffects(driver, kSwitch, 1),
      brightness(driver),
      brightnessAuto(driver),
      brightnessManual(driver),
      contrast(driver),
      contrastAuto(driver),
      contrastManual(driver) {}
