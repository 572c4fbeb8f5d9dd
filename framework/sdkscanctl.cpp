// The scan-control settings. Their values are written on the host thread;
// the scan thread reads them from the run's snapshot.
#include "framework/sdkscanctl.h"

#include <iterator>

#include "framework/sdkdrvr.h"
#include "framework/sdktext.h"
#include "include/sdk.h"

namespace {

const SDKLongC kOffOn[] = {0, 1};
constexpr long kNopageTimeoutMin = 100;
constexpr long kNopageTimeoutMax = 32000;

// The scan type's value is the index here, so the order must follow the SDK_SCAN_TYPE constants
// from 0 to 6.
constexpr const char* kScanTypeNames[] = {
    "Automatic", "Transparency", "Flatbed", "Feeder", "Duplex", "Back then Front", "Back Only",
};
constexpr const char* kBadScanType = "Bad ScanType Choice";

// The scan types as list items; built before the list that points at them.
struct ScanTypeItemsC {
  explicit ScanTypeItemsC(std::span<const long> types) : items(types.begin(), types.end()) {}
  std::vector<SDKLongC> items;
};

// The items are the first base because C++ constructs bases in the order they are declared. With
// the two swapped, the list would be handed a vector that does not exist yet.
class SDKDriverListChoiceC : private ScanTypeItemsC, public SDKChoiceListLongC {
 public:
  SDKDriverListChoiceC(std::span<const long> types, const SDKNumberListsC* lists)
      : ScanTypeItemsC(types), SDKChoiceListLongC(items, SDK_SCAN_TYPE_AUTOMATIC, lists) {}
};

std::unique_ptr<SDKChoiceBaseC> RangeOf(long minimum, long maximum, long defaultValue,
                                        const SDKNumberListsC* lists) {
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(minimum), SDKRatC(maximum), SDKRatC(1), SDKRatC(defaultValue), 1,
                                           lists);
}

}  // namespace

// The value goes through SetLongRaw whether or not a run is active; only a 0 written during a run
// goes on to request a stop.
void SDKTagScanAheadC::SetValue(long i, long v) {
  SetLongRaw(i, v);
  // Only a run can be stopped; every run starts with no request.
  if (v == 0 && GetDriver().IsScanning()) GetDriver().RequestStop();
}

std::unique_ptr<SDKChoiceBaseC> SDKTagScanAheadC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceListLongC>(kOffOn, 0, GetValueLists());
}

// The upper end comes from the capabilities: a parameter of 50 gives the range 0 to 50, with 0 as
// the default.
std::unique_ptr<SDKChoiceBaseC> SDKTagScanAheadMaxPagesC::CreateOwnChoice() {
  return RangeOf(0, GetDriver().GetCapabilities().deviceSourceParameter, 0, GetValueLists());
}

// Counted anew from the scan queue at each read; the index plays no part.
long SDKTagScanAheadPagesC::GetValue(long) { return GetDriver().GetScanQueue().GetPendingWindows(); }

void SDKTagYieldProcC::SetValue(long i, long v) {
  SetLongRaw(i, v);
  // The host gives a function address as the setting's value.
  GetDriver().SetAbortProc(reinterpret_cast<SDKAbortProc>(v));
}

std::unique_ptr<SDKChoiceBaseC> SDKTagNopageTimeoutC::CreateOwnChoice() {
  return RangeOf(kNopageTimeoutMin, kNopageTimeoutMax, SDK_NOPAGE_TIMEOUT_DEFAULT, GetValueLists());
}

std::unique_ptr<SDKChoiceBaseC> SDKTagFeederC::CreateOwnChoice() {
  // Threads that arrive together wait here until one has filled sources_, so none reads the
  // initial 0. Later calls reuse the number even if the capabilities have changed. If the read
  // throws, the flag stays unset and the next call tries again.
  std::call_once(read_, [this] { sources_ = static_cast<long>(GetDriver().GetCapabilities().sourceCapabilities); });
  return std::make_unique<SDKChoiceOneLongC>(sources_);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagScanTypeC::CreateOwnChoice() { return SDKCreateDriverListChoice(*this); }

// The index k is a position in the choice, not a scan type. If the choice holds 0, 3 and 4, k = 1
// gives type 3 and the text "Feeder". A type outside 0 to 6, such as 7, gets the bad-choice text
// instead of a read past the table.
const char* SDKTagScanTypeC::GetChoiceText(long k, uint32_t) {
  const long scanType = FreshChoice()->GetLong(k);
  const bool known = scanType >= 0 && scanType < static_cast<long>(std::size(kScanTypeNames));
  const SDKResourceGuardC resources(&GetDriver());
  return SDKTranslateText(known ? kScanTypeNames[scanType] : kBadScanType);
}

std::unique_ptr<SDKChoiceBaseC> SDKCreateDriverListChoice(SDKTagLongC& tag) {
  return std::make_unique<SDKDriverListChoiceC>(tag.GetDriver().GetCapabilities().scanTypeList.Items(),
                                                tag.GetValueLists());
}
