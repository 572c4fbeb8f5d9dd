// The brightness and contrast views and their hidden parts.
#include "framework/sdkbritags.h"

#include <string>

#include "framework/sdkdrvr.h"
#include "framework/sdkstdtags.h"

namespace {

constexpr long kAutomaticOn = 1;
// The brightness presets -2, -1 and 0 are the capabilities' three levels.
constexpr long kFirstPreset = -2;

// What a view reads and writes: the automatic switch and the manual level,
// and the view's value that means automatic.
struct LevelViewC {
  SDKTagBaseC& automatic;
  SDKTagBaseC& manual;
  long autoValue;

  long Get(long i) const { return automatic.GetLong(i) == kAutomaticOn ? autoValue : manual.GetLong(i); }

  // Automatic leaves the manual level as it was.
  void Set(long i, long v) const {
    if (v == autoValue) {
      automatic.SetLong(i, kAutomaticOn);
      return;
    }
    automatic.SetLong(i, 0);
    manual.SetLong(i, v);
  }

  // The automatic value alone when automatic is the only setting; else a
  // range from the automatic value (when it may be chosen, else from
  // `manualFirst`) to the maximum.
  std::unique_ptr<SDKChoiceBaseC> Choice(long manualFirst, long maximum, const SDKNumberListsC* lists) const {
    const std::unique_ptr<SDKChoiceBaseC> switches = automatic.FreshChoice();
    if (switches->GetLong(SDK_ITEM_FIRST) != 0) return std::make_unique<SDKChoiceOneLongC>(autoValue);
    const long first = switches->GetLong(SDK_ITEM_LAST) == kAutomaticOn ? autoValue : manualFirst;
    const long defaultValue = switches->GetDefaultLong(0) == kAutomaticOn ? autoValue : manual.GetDefaultLong(0);
    return std::make_unique<SDKChoiceRangeC>(SDKRatC(first), SDKRatC(maximum), SDKRatC(1), SDKRatC(defaultValue), 1,
                                             lists);
  }
};

LevelViewC BrightnessView(SDKDriverBaseC& d) {
  return {SDKRequiredTag(d.GetStartTag(SDKStartTag::BrightnessAuto)),
          SDKRequiredTag(d.GetStartTag(SDKStartTag::BrightnessManual)), SDK_BRIGHTNESS_AUTO};
}

LevelViewC ContrastView(SDKDriverBaseC& d) {
  return {SDKRequiredTag(d.GetStartTag(SDKStartTag::ContrastAuto)),
          SDKRequiredTag(d.GetStartTag(SDKStartTag::ContrastManual)), SDK_CONTRAST_AUTO};
}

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
  thread_local std::string text;
  return SDKFormatTranslated(d, text, "Auto", {});
}

}  // namespace

// ---- Brightness ----

long SDKTagBrightnessC::GetValue(long i) { return BrightnessView(GetDriver()).Get(i); }

void SDKTagBrightnessC::SetValue(long i, long v) { BrightnessView(GetDriver()).Set(i, v); }

std::unique_ptr<SDKChoiceBaseC> SDKTagBrightnessC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  return BrightnessView(d).Choice(kFirstPreset, d.GetCapabilities().brightnessMax, GetValueLists());
}

const char* SDKTagBrightnessC::GetValueText(long i, uint32_t) {
  if (GetLong(i) == SDK_BRIGHTNESS_AUTO) return AutoText(GetDriver());
  return SDKCheckedTagLongC::GetValueText(i, 0);
}

const char* SDKTagBrightnessC::GetChoiceText(long k, uint32_t) {
  if (FreshChoice()->GetLong(k) == SDK_BRIGHTNESS_AUTO) return AutoText(GetDriver());
  return SDKCheckedTagLongC::GetChoiceText(k, 0);
}

void SDKTagBrightnessManualC::SetValue(long i, long v) {
  const SDKCapabilitiesC& c = GetDriver().GetCapabilities();
  if (v >= kFirstPreset && v <= 0) v = c.brightnessPresets[static_cast<size_t>(v - kFirstPreset)];
  SetLongRaw(i, v);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagBrightnessManualC::CreateOwnChoice() {
  const SDKCapabilitiesC& c = GetDriver().GetCapabilities();
  return LevelRange(c.brightnessMax, c.brightnessPresets[1], ManualNarrowing(*this, SDKStartTag::Brightness));
}

// ---- Contrast ----

long SDKTagContrastC::GetValue(long i) { return ContrastView(GetDriver()).Get(i); }

void SDKTagContrastC::SetValue(long i, long v) { ContrastView(GetDriver()).Set(i, v); }

std::unique_ptr<SDKChoiceBaseC> SDKTagContrastC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  return ContrastView(d).Choice(1, d.GetCapabilities().contrastMax, GetValueLists());
}

const char* SDKTagContrastC::GetValueText(long i, uint32_t) {
  if (GetLong(i) == SDK_CONTRAST_AUTO) return AutoText(GetDriver());
  return SDKCheckedTagLongC::GetValueText(i, 0);
}

const char* SDKTagContrastC::GetChoiceText(long k, uint32_t) {
  if (FreshChoice()->GetLong(k) == SDK_CONTRAST_AUTO) return AutoText(GetDriver());
  return SDKCheckedTagLongC::GetChoiceText(k, 0);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagContrastManualC::CreateOwnChoice() {
  const SDKCapabilitiesC& c = GetDriver().GetCapabilities();
  return LevelRange(c.contrastMax, (c.contrastMax + 1) / 2, ManualNarrowing(*this, SDKStartTag::Contrast));
}
