// The rules of the image kind and tone settings.
#include "device/krv400tonetags.h"

#include <iterator>
#include <vector>

#include "device/krv400.h"
#include "device/krv400imagelib.h"
#include "framework/sdkcaps.h"
#include "framework/sdkdrvr.h"
#include "framework/sdktext.h"

namespace {

// Derives, from the output kind, the device capabilities and the neighbouring tone settings, which
// settings are enabled and which values they offer. The answers are worked out from the driver
// when asked, so changing one setting changes what the others answer. The dependencies run in one
// direction: the automatic switch turns off gamma and threshold, and gamma in turn turns off the
// brightness and contrast levels. The combined automatic switch keeps no value of its own but
// reads and writes the two separate switches.
constexpr long kDefaultThresholdMaximum = 255;
constexpr long kDefaultThreshold = 128;
constexpr long kDefaultJpegMinimum = 1;
constexpr long kDefaultJpegMaximum = 100;
constexpr long kDefaultJpeg = 50;
// Indexed by the choice value, so the order must match the values 1, 2 and 3 that the dropout
// choice adds.
constexpr const char* kDropoutNames[] = {"None (Scan all colors)", "Red", "Green", "Blue"};
const SDKLongC kSwitchValues[] = {0, 1};
const SDKLongC kOffOnly[] = {0};

bool BlackAndWhite(SDKDriverBaseC& d) { return d.IsImageType(SDK_KIND_BITONAL); }
bool AutoLevels(KRV400DriverC& d) { return d.UIAutoBrightnessContrast.GetLong() != 0; }

std::unique_ptr<SDKChoiceBaseC> StepOneRange(long minimum, long maximum, long defaultValue,
                                             const SDKNumberListsC* lists) {
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(minimum), SDKRatC(maximum), SDKRatC(1), SDKRatC(defaultValue), 1,
                                           lists);
}

}  // namespace

template <class Standard>
bool KRV400LevelTagC<Standard>::IsEnabled() {
  KRV400DriverC& d = KRV400Device(*this);
  if (d.Gamma.GetLong() != 0) return false;
  // Without a switch, gamma is the only condition. With one, only the value 1 disables the level.
  return !autoSwitch_ || autoSwitch_->GetLong() != 1;
}

// The member bodies are in this source file, so other sources can link only to the instantiations
// listed here. A level over another standard tag needs its own line.
template class KRV400LevelTagC<SDKTagBrightnessManualC>;
template class KRV400LevelTagC<SDKTagBrightnessC>;
template class KRV400LevelTagC<SDKTagContrastManualC>;
template class KRV400LevelTagC<SDKTagContrastC>;

template <class Standard>
bool KRV400AutoLevelTagC<Standard>::IsEnabled() {
  return BlackAndWhite(this->GetDriver());
}

template class KRV400AutoLevelTagC<SDKTagBrightnessAutoC>;
template class KRV400AutoLevelTagC<SDKTagContrastAutoC>;

bool KRV400AutoBrightnessContrastTagC::IsEnabled() {
  KRV400DriverC& d = KRV400Device(*this);
  // An instance that serves its scanner to another computer's client
  // makes no library holder: the client's own driver turns the gray page.
  if (!d.IsNetworkMode() && d.IsServing()) return false;
  // A library that cannot be loaded is not an error: the switch stays off.
  if (!d.GetImageHelperLib()) d.SetImageHelperLib(CreateImageHelperLib(d));
  // The holder made on the first query stays in the driver for later ones. It is made for gray and
  // colour output too, because the output kind is tested last.
  return d.GetImageHelperLib()->IsReady() && BlackAndWhite(d);
}

long KRV400AutoBrightnessContrastTagC::GetValue(long) {
  KRV400DriverC& d = KRV400Device(*this);
  // One switch is enough to read 1, so writing the value back can turn on the other one as well.
  return d.BrightnessAuto.GetLong() == 1 || d.ContrastAuto.GetLong() == 1 ? 1 : 0;
}

void KRV400AutoBrightnessContrastTagC::SetValue(long, long v) {
  KRV400DriverC& d = KRV400Device(*this);
  // Any nonzero value is stored as 1, the value that GetValue and the level tags compare with.
  d.BrightnessAuto.SetLongAll(v != 0 ? 1 : 0);
  d.ContrastAuto.SetLongAll(v != 0 ? 1 : 0);
}

void KRV400AutoBrightnessContrastTagC::ForEachShown(const std::function<void(SDKTagBaseC&)>& act) {
  KRV400DriverC& d = KRV400Device(*this);
  act(d.BrightnessAuto);
  act(d.ContrastAuto);
}

bool KRV400ThresholdTagC::IsEnabled() {
  KRV400DriverC& d = KRV400Device(*this);
  // The JPEG quality rule is the exact opposite, so in a given state one of the two settings is
  // enabled and the other is not.
  return BlackAndWhite(d) && !AutoLevels(d);
}

std::unique_ptr<SDKChoiceBaseC> KRV400ThresholdTagC::CreateOwnChoice() {
  const KRV400CapabilitiesC& caps = KRV400Device(*this).GetDeviceCapabilities();
  if (caps.thresholdMin == 0 && caps.thresholdMax == 0)
    return StepOneRange(0, kDefaultThresholdMaximum, kDefaultThreshold, GetValueLists());
  const long minimum = caps.thresholdMin;
  const long maximum = caps.thresholdMax;
  // Half the number of steps: a range of 0 to 255 gives 256 / 2 = 128, the same as the fixed
  // default.
  return StepOneRange(minimum, maximum, (maximum - minimum + 1) / 2, GetValueLists());
}

bool KRV400JpegQualityTagC::IsEnabled() {
  KRV400DriverC& d = KRV400Device(*this);
  return !(BlackAndWhite(d) && !AutoLevels(d));
}

std::unique_ptr<SDKChoiceBaseC> KRV400JpegQualityTagC::CreateOwnChoice() {
  const KRV400CapabilitiesC& caps = KRV400Device(*this).GetDeviceCapabilities();
  // The device's default counts only together with its limits; when both limits are 0 it is
  // ignored too.
  if (caps.jpegQualityMin == 0 && caps.jpegQualityMax == 0)
    return StepOneRange(kDefaultJpegMinimum, kDefaultJpegMaximum, kDefaultJpeg, GetValueLists());
  return StepOneRange(caps.jpegQualityMin, caps.jpegQualityMax, caps.jpegQualityDefault, GetValueLists());
}

bool KRV400DropoutColorTagC::IsEnabled() { return !GetDriver().IsImageType(SDK_KIND_COLOUR); }

std::unique_ptr<SDKChoiceBaseC> KRV400DropoutColorTagC::CreateOwnChoice() {
  KRV400DriverC& d = KRV400Device(*this);
  const KRV400CapabilitiesC& caps = d.GetDeviceCapabilities();
  std::vector<SDKLongC> items{0};
  const bool bitonal = d.IsImageType(SDK_KIND_BITONAL);
  const bool gray = d.IsImageType(SDK_KIND_GRAY);
  // Black and white and gray have separate capability fields. Other kinds get 0 for all three
  // colours, which leaves only the entry 0.
  const uint8_t red = bitonal ? caps.dropoutRed1 : gray ? caps.dropoutRed8 : 0;
  const uint8_t green = bitonal ? caps.dropoutGreen1 : gray ? caps.dropoutGreen8 : 0;
  const uint8_t blue = bitonal ? caps.dropoutBlue1 : gray ? caps.dropoutBlue8 : 0;
  if (red) items.push_back(1);
  if (green) items.push_back(2);
  if (blue) items.push_back(3);
  return std::make_unique<SDKComputedListLongC>(std::move(items), 0, GetValueLists());
}

const char* KRV400DropoutColorTagC::GetChoiceText(long k, uint32_t mask) {
  if (mask != 0) return KRV400LongTagC::GetChoiceText(k, mask);
  // k is a position, not a value. If only red and blue can be dropped, the list is {0, 1, 3}, so
  // position 2 holds 3 and reads "Blue".
  const long v = FreshChoice()->GetLong(k);
  if (v < 0 || v >= static_cast<long>(std::size(kDropoutNames))) return KRV400LongTagC::GetChoiceText(k, mask);
  return SDKTranslateText(kDropoutNames[v]);
}

std::unique_ptr<SDKChoiceBaseC> KRV400ScannerBitsPerPixelTagC::CreateOwnChoice() {
  KRV400DriverC& d = KRV400Device(*this);
  long bits = 1;
  // Three samples decide first, whatever the other settings are. The automatic switch gives 8 even
  // for black and white output, because the scanner then delivers gray.
  if (d.SamplesPerPixel.GetLong() == 3)
    bits = 24;
  else if (d.BitsPerSample.GetLong() == 8 || AutoLevels(d))
    bits = 8;
  return std::make_unique<SDKChoiceOneLongC>(bits);
}

bool KRV400UnsharpMaskTagC::IsEnabled() { return !BlackAndWhite(GetDriver()); }

bool KRV400GammaTagC::IsEnabled() {
  KRV400DriverC& d = KRV400Device(*this);
  return d.GetDeviceCapabilities().gammaTables != 0 && !AutoLevels(d);
}

bool KRV400GammaDownloadTagC::TableTaken() {
  // table_ is a bit mask: with gammaTables at 5, mask 4 is taken and mask 2 is not.
  return (KRV400Device(*this).GetDeviceCapabilities().gammaTables & table_) != 0;
}

bool KRV400GammaDownloadTagC::IsEnabled() { return TableTaken() && KRV400Device(*this).Gamma.GetLong() != 0; }

std::unique_ptr<SDKChoiceBaseC> KRV400GammaDownloadTagC::CreateOwnChoice() {
  // The choice depends on the capability alone, so switching gamma off disables the setting but
  // does not shrink its list.
  if (TableTaken()) return std::make_unique<SDKChoiceListLongC>(kSwitchValues, 0, GetValueLists());
  return std::make_unique<SDKChoiceListLongC>(kOffOnly, 0, GetValueLists());
}
