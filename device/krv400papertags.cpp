// The rules of the paper handling and consumable settings.
#include "device/krv400papertags.h"

#include <vector>

#include "device/krv400.h"
#include "framework/sdkstdtags.h"
#include "framework/sdktext.h"

namespace {

// Works out for each setting what it offers, when it is enabled and what it shows, from the
// scanner's capabilities and the present values of other settings. The settings reach each other
// through the driver that KRV400Device returns: ScanType and Crop decide much of what is enabled,
// and the page limit for scanning ahead writes to ScanAhead. IsEnabled computes its answer on
// every call, so a changed source or crop shows at the next query.
constexpr long kFlatbed = 2;
constexpr UINT kRollerTextId = 1138;
constexpr const char* kThicknessNames[] = {"Standard", "Thin"};

// The driver's state flag counts as a feeder even when the capabilities report none.
bool HasSheetFeeder(KRV400DriverC& d) { return d.GetDeviceCapabilities().feederPresent || d.GetStateFlag(); }
bool OnFlatbed(KRV400DriverC& d) { return d.ScanType.GetLong() == kFlatbed; }

}  // namespace

std::unique_ptr<SDKChoiceBaseC> KRV400ScanTypeTagC::CreateOwnChoice() {
  KRV400DriverC& d = KRV400Device(*this);
  if (!HasSheetFeeder(d)) return std::make_unique<SDKChoiceOneLongC>(kFlatbed);
  return SDKCreateDriverListChoice(*this);
}

std::unique_ptr<SDKChoiceBaseC> KRV400FeederTagC::CreateOwnChoice() {
  // Process-wide, set once by the first build (a thread-safe static).
  static const long sources = static_cast<long>(GetDriver().GetCapabilities().sourceCapabilities);
  return std::make_unique<SDKChoiceOneLongC>(sources);
}

std::unique_ptr<SDKChoiceBaseC> KRV400MaxPagesTagC::CreateOwnChoice() {
  // Process-wide, set once by the first build (a thread-safe static).
  static const long pages = GetDriver().GetCapabilities().deviceSourceParameter;
  return std::make_unique<SDKChoiceOneLongC>(pages);
}

void KRV400ScanAheadMaxPagesTagC::SetValue(long i, long v) {
  // A limit of 0 leaves ScanAhead alone, so clearing the limit does not turn scanning ahead back
  // on.
  if (v != 0) KRV400Device(*this).ScanAhead.SetLongAll(0);
  KRV400LongTagC::SetValue(i, v);
}

std::unique_ptr<SDKChoiceBaseC> KRV400ScanAheadMaxPagesTagC::CreateOwnChoice() {
  // Read at every build, unlike the process-wide value MaxPages keeps.
  const long pages = GetDriver().GetCapabilities().deviceSourceParameter;
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(0), SDKRatC(pages), SDKRatC(1), SDKRatC(0), 1, GetValueLists());
}

bool KRV400FeederSwitchTagC::IsEnabled() {
  KRV400DriverC& d = KRV400Device(*this);
  const KRV400CapabilitiesC& caps = d.GetDeviceCapabilities();
  switch (function_) {
    case FunctionC::Crop:
      return caps.crop && !OnFlatbed(d);
    case FunctionC::Deskew:
      return caps.deskew && !OnFlatbed(d) && d.Crop.GetLong() == 0;
    case FunctionC::OverScan:
      // The two sources have separate overscan capabilities, so a change of ScanType can change
      // this answer.
      return OnFlatbed(d) ? caps.flatbedOverscan.supported : caps.feederOverscan.supported;
    case FunctionC::DoubleFeed:
      return caps.doubleFeedLevels && !OnFlatbed(d);
    case FunctionC::PaperThickness:
      // Thickness follows the double feed setting rather than a capability of its own.
      return d.DoubleFeedDetection.GetLong() != 0;
    case FunctionC::PaperEnd:
      return caps.paperEndDetection;
  }
  return false;
}

void KRV400FeederSwitchTagC::GetDisabledValue(SDKLongC& out) {
  out = function_ == FunctionC::Deskew && KRV400Device(*this).Crop.GetLong() != 0 ? 1 : 0;
}

const char* KRV400FeederSwitchTagC::GetChoiceText(long k, uint32_t mask) {
  if (function_ != FunctionC::PaperThickness || mask != 0) return KRV400LongTagC::GetChoiceText(k, mask);
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  // The position k is first turned into the value stored there, and that value picks the name: 0
  // gives "Standard", 1 gives "Thin". Other values fall back to the base class's text.
  const long v = choice->GetLong(k);
  if (v < 0 || v >= static_cast<long>(std::size(kThicknessNames))) return KRV400LongTagC::GetChoiceText(k, mask);
  return SDKTranslateText(kThicknessNames[v]);
}

bool KRV400DetectPageSizeTagC::IsEnabled() { return KRV400Device(*this).Crop.IsEnabled(); }

long KRV400DetectPageSizeTagC::GetValue(long i) { return KRV400Device(*this).Crop.GetLong(i); }

// The index is ignored on writing, as SetLongAll takes only the value, whereas GetValue passes its
// index on to Crop.
void KRV400DetectPageSizeTagC::SetValue(long, long v) { KRV400Device(*this).Crop.SetLongAll(v); }

bool KRV400ClearCounterTagC::IsEnabled() {
  KRV400DriverC& d = KRV400Device(*this);
  return HasSheetFeeder(d) && d.IsAboutPageOpen();
}

const char* KRV400RollerTextTagC::GetValueText(long, uint32_t) {
  char buffer[SDK_SCRATCH_SIZE] = {};
  const int length = GetDriver().LoadString(SDKDriverBaseC::GetInstance(), kRollerTextId, buffer, sizeof buffer);
  // The text is kept in the member because the returned pointer must outlive this call; the next
  // call replaces it.
  text_ = length > 0 ? SDKTranslateText(buffer) : "";
  return text_.c_str();
}

void StringHoldingLongTagBaseC::SetHeldText(const char* text) {
  // A null text is stored as an empty one.
  CopyStringBounded(held_.data(), text ? text : "", held_.size());
}
