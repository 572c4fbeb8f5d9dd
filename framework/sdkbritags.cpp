// The brightness and contrast views and their hidden parts.
#include "framework/sdkbritags.h"

#include <string>

#include "framework/sdkdrvr.h"
#include "framework/sdkstdtags.h"

namespace {

// Presents brightness and contrast to the host as single numbers, while the state lives in a
// hidden automatic switch and a hidden manual level. A view looks both parts up through the driver
// on each access, so a read merges them and a write splits the number again. The view's choice is
// built from the switch's choice and the capabilities, and the manual parts take over a narrowing
// the host put on the view.
constexpr long kAutomaticOn = 1;
// The brightness presets -2, -1 and 0 are the capabilities' three levels.
constexpr long kFirstPreset = -2;

// A manual level is narrowed by its view's lists when the host gave the
// view any, else by its own.
const SDKNumberListsC* ManualNarrowing(SDKTagLongC& manual, SDKStartTag view) {
  const SDKNumberListsC* viewLists = SDKNarrowingOf(manual.GetDriver().GetStartTag(view));
  return viewLists ? viewLists : manual.GetValueLists();
}

std::unique_ptr<SDKChoiceBaseC> LevelRange(long maximum, long defaultValue, const SDKNumberListsC* lists) {
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(1), SDKRatC(maximum), SDKRatC(1), SDKRatC(defaultValue), 1, lists);
}

const char* AutoText(SDKDriverBaseC& d) {
  // The buffer outlives the call because a bare pointer is returned; each thread has its own,
  // reused by the next call there.
  thread_local std::string text;
  return SDKFormatTranslated(d, text, "Auto", {});
}

}  // namespace

// ---- The views ----

SDKTagBaseC& SDKTagLevelViewC::Automatic() { return SDKRequiredTag(GetDriver().GetStartTag(parts_.automatic)); }

SDKTagBaseC& SDKTagLevelViewC::Manual() { return SDKRequiredTag(GetDriver().GetStartTag(parts_.manual)); }

long SDKTagLevelViewC::GetValue(long i) {
  return Automatic().GetLong(i) == kAutomaticOn ? parts_.autoValue : Manual().GetLong(i);
}

// Automatic leaves the manual level as it was.
void SDKTagLevelViewC::SetValue(long i, long v) {
  if (v == parts_.autoValue) {
    Automatic().SetLong(i, kAutomaticOn);
    return;
  }
  // Any other number turns automatic off and goes to the manual part as it is. A brightness of -1
  // becomes a level only there, so it reads back as that level.
  Automatic().SetLong(i, 0);
  Manual().SetLong(i, v);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagLevelViewC::CreateOwnChoice() {
  const std::unique_ptr<SDKChoiceBaseC> switches = Automatic().FreshChoice();
  // A switch whose first choice is not 0 cannot be turned off, so the view offers its automatic
  // value alone.
  if (switches->GetLong(SDK_ITEM_FIRST) != 0) return std::make_unique<SDKChoiceOneLongC>(parts_.autoValue);
  // With automatic on offer, brightness starts at -3 and contrast at 0; without it they start at
  // -2 and 1.
  const long first = switches->GetLong(SDK_ITEM_LAST) == kAutomaticOn ? parts_.autoValue : parts_.manualFirst;
  const long defaultValue =
      switches->GetDefaultLong(0) == kAutomaticOn ? parts_.autoValue : Manual().GetDefaultLong(0);
  const long maximum = GetDriver().GetCapabilities().*parts_.maximum;
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(first), SDKRatC(maximum), SDKRatC(1), SDKRatC(defaultValue), 1,
                                           GetValueLists());
}

const char* SDKTagLevelViewC::GetValueText(long i, uint32_t) {
  if (GetLong(i) == parts_.autoValue) return AutoText(GetDriver());
  return SDKCheckedTagLongC::GetValueText(i, 0);
}

const char* SDKTagLevelViewC::GetChoiceText(long k, uint32_t) {
  if (FreshChoice()->GetLong(k) == parts_.autoValue) return AutoText(GetDriver());
  return SDKCheckedTagLongC::GetChoiceText(k, 0);
}

// ---- Brightness ----

SDKTagBrightnessC::SDKTagBrightnessC(SDKDriverBaseC& driver)
    : SDKTagLevelViewC(driver, {SDKStartTag::BrightnessAuto, SDKStartTag::BrightnessManual, SDK_BRIGHTNESS_AUTO,
                                kFirstPreset, &SDKCapabilitiesC::brightnessMax}) {}

void SDKTagBrightnessManualC::SetValue(long i, long v) {
  const SDKCapabilitiesC& c = GetDriver().GetCapabilities();
  // Subtracting -2 turns a preset into an index: -2, -1 and 0 pick entries 0, 1 and 2.
  if (v >= kFirstPreset && v <= 0) v = c.brightnessPresets[static_cast<size_t>(v - kFirstPreset)];
  SetLongRaw(i, v);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagBrightnessManualC::CreateOwnChoice() {
  const SDKCapabilitiesC& c = GetDriver().GetCapabilities();
  // The default is the middle entry, the same level a preset of -1 stores.
  return LevelRange(c.brightnessMax, c.brightnessPresets[1], ManualNarrowing(*this, SDKStartTag::Brightness));
}

// ---- Contrast ----

SDKTagContrastC::SDKTagContrastC(SDKDriverBaseC& driver)
    : SDKTagLevelViewC(driver, {SDKStartTag::ContrastAuto, SDKStartTag::ContrastManual, SDK_CONTRAST_AUTO, 1,
                                &SDKCapabilitiesC::contrastMax}) {}

std::unique_ptr<SDKChoiceBaseC> SDKTagContrastManualC::CreateOwnChoice() {
  const SDKCapabilitiesC& c = GetDriver().GetCapabilities();
  // The default is the middle level, rounded up: a maximum of 255 gives 128.
  return LevelRange(c.contrastMax, (c.contrastMax + 1) / 2, ManualNarrowing(*this, SDKStartTag::Contrast));
}
