// A test driver with every standard scan setting of the kit, the choices a
// scanner driver declares for some of them, and a capability table that a
// test writes: model 151's section holds the test's pairs, model 150's
// section other values that must not leak into it.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/sdkareatags.h"
#include "framework/sdkbritags.h"
#include "framework/sdkimgtags.h"
#include "framework/sdkrestags.h"
#include "framework/sdkstdtags.h"
#include "framework/sdkwintags.h"
#include "include/sdkdefv.h"
#include "test_driver.h"
#include "test_tags.h"

inline void PrintTo(const SDKRatC& r, std::ostream* out) { *out << r.numerator << "/" << r.denominator; }

namespace zeftest {

inline const SDKLongC kSwitchItems[] = {0, 1};
inline const SDKLongC kUnitItems[] = {0, 1, 2, 3};
inline const SDKLongC kSubWindowItems[] = {0, 1, 2};
inline const SDKLongC kOrientationItems[] = {1, 2, 3, 4};

// The settings whose choice the driver declares.
using ListedUnits = SDKListedTagC<SDKTagUnitsC>;
using ListedSubWindow = SDKListedTagC<SDKTagSubWindowC>;
using ListedScanOrientation = SDKListedTagC<SDKTagScanOrientationC>;
using ListedPreviewSpeed = SDKListedTagC<SDKTagPreviewSpeedC>;
using ListedUseOldAffects = SDKListedTagC<SDKTagUseOldAffectsC>;
using ListedBrightnessAuto = SDKListedTagC<SDKTagBrightnessAutoC>;
using ListedContrastAuto = SDKListedTagC<SDKTagContrastAutoC>;

class SettingsDriver : public TestDriver {
 public:
  SettingsDriver(std::initializer_list<SDKDefPair> pairs) : SettingsDriver(std::vector<SDKDefPair>(pairs)) {}
  explicit SettingsDriver(const std::vector<SDKDefPair>& pairs) {
    table_ = {{SDK_DEF_SECTION, 150}, {1000, 1}, {5000, 1}, {5010, 75}, SDKDefText(3001, "Decoy,1in,1in")};
    table_.push_back({SDK_DEF_SECTION, 151});
    table_.insert(table_.end(), pairs.begin(), pairs.end());
    table_.push_back({SDK_DEF_END, 0});
    SetModelId(151);
  }
  SDKDefPair* GetConfigRecords() override { return table_.data(); }

  // Reads made from here on are the scan side's, as on the scan thread of a
  // running scan; the live values are read as no snapshot is taken.
  void ReadAsScanSide(bool on) {
    SetScanThread(on ? std::this_thread::get_id() : std::thread::id());
    SetScanning(on);
  }

  SDKTagWindowC window{*this};
  ListedSubWindow subWindow{*this, kSubWindowItems, 0};
  SDKTagWindowCountFrontC windowCountFront{*this};
  SDKTagWindowCountBackC windowCountBack{*this};
  ListedUnits units{*this, kUnitItems, 1};
  SDKTagSamplesPerPixelC samples{*this};
  SDKTagBitsPerSampleC bits{*this};
  SDKTagCompressionC compression{*this};
  SDKTagPhotoMetricC photometric{*this};
  SDKTagPlanarConfigurationC planar{*this};
  SDKTagFillOrderC fillOrder{*this};
  SDKTagModeC mode{*this};
  SDKTagDitherC dither{*this};
  ListedScanOrientation scanOrientation{*this, kOrientationItems, 1};
  SDKTagDataOrientationC dataOrientation{*this};
  SDKTagPageOrientationC pageOrientation{*this};
  SDKTagFeedOrientationC feedOrientation{*this};
  SDKTagTotalOrientationC totalOrientation{*this};
  SDKTagXResolutionC xResolution{*this};
  SDKTagYResolutionC yResolution{*this};
  ListedPreviewSpeed previewSpeed{*this, kSwitchItems, 1};
  SDKTagPreviewResolutionC previewResolution{*this};
  SDKTagPreviewModeC previewMode{*this};
  SDKTagPageSizeC pageSize{*this};
  SDKTagXPositionInchC xPositionInch{*this};
  SDKTagYPositionInchC yPositionInch{*this};
  SDKTagImageWidthInchC imageWidthInch{*this};
  SDKTagImageLengthInchC imageLengthInch{*this};
  SDKTagXPositionC xPosition{*this};
  SDKTagYPositionC yPosition{*this};
  SDKTagImageWidthC imageWidth{*this};
  SDKTagImageLengthC imageLength{*this};
  SDKTagCustomPageSizeWidthInchC customWidth{*this};
  SDKTagCustomPageSizeLengthInchC customLength{*this};
  ListedUseOldAffects useOldAffects{*this, kSwitchItems, 1};
  SDKTagBrightnessC brightness{*this};
  ListedBrightnessAuto brightnessAuto{*this, kSwitchItems, 0};
  SDKTagBrightnessManualC brightnessManual{*this};
  SDKTagContrastC contrast{*this};
  ListedContrastAuto contrastAuto{*this, kSwitchItems, 0};
  SDKTagContrastManualC contrastManual{*this};

 private:
  std::vector<SDKDefPair> table_;
};

// The items of a choice as whole numbers, and as rationals.
inline std::vector<long> LongItems(SDKTagBaseC& tag) {
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.FreshChoice();
  std::vector<long> items;
  for (long k = 0; k < choice->GetCount(); ++k) items.push_back(choice->GetLong(k));
  return items;
}

inline std::vector<SDKRatC> RatItems(SDKTagBaseC& tag) {
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.FreshChoice();
  std::vector<SDKRatC> items;
  for (long k = 0; k < choice->GetCount(); ++k) items.push_back(choice->GetRat(k));
  return items;
}

inline std::vector<std::string> ChoiceTexts(SDKTagBaseC& tag) {
  const long count = tag.FreshChoice()->GetCount();
  std::vector<std::string> texts;
  for (long k = 0; k < count; ++k) texts.emplace_back(tag.GetChoiceText(k, 0));
  return texts;
}

}  // namespace zeftest
