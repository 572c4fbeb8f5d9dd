// The device's filter chain: which filters a scan gets, and the driver's
// chain builder that adds them.
#include "device/krv400filterchain.h"

#include <memory>

#include "device/filterautobricon.h"
#include "device/filterkitimage.h"
#include "device/filterpreimage.h"
#include "device/krv400.h"
#include "include/filter.h"

namespace {

// Turns a scan's settings into an ordered list of device filters, then makes the filter objects
// from that list. The choice depends on four values alone, while BuildFilterChain reads them from
// the driver, empties the filter manager and adds one object for each entry. Filters are added in
// the order of the list.
constexpr long kUncompressed = 1;
constexpr long kUnturned = 1;

}  // namespace

std::vector<KRV400DeviceFilter> KRV400FilterChainPlan(const KRV400FilterSettings& settings) {
  const bool autoBlackWhite = settings.autoBrightnessContrast != 0;
  std::vector<KRV400DeviceFilter> plan;
  // Bitonal output looks at the automatic setting alone, other output at Compression alone:
  // bitonal with Compression 1 and automatic off gets no decoding.
  if (settings.bitonal ? autoBlackWhite : settings.compression == kUncompressed)
    plan.push_back(KRV400DeviceFilter::JpegDecoding);
  if (autoBlackWhite) {
    plan.push_back(KRV400DeviceFilter::PreImage);
    plan.push_back(KRV400DeviceFilter::AutoBrightnessContrast);
  }
  // This test has to come last, as it relies on the plan being complete: gray, Compression 1 and
  // feed orientation 3 give JpegDecoding only.
  if (settings.feedOrientation != kUnturned && plan.empty()) plan.push_back(KRV400DeviceFilter::KitImage);
  return plan;
}

void KRV400DriverC::BuildFilterChain() {
  CFilterManager& group = GetFilterManager();
  // Without this, filters of an earlier build would stay in the manager beside the new ones.
  group.DeleteAll();
  const KRV400FilterSettings settings{IsImageType(SDK_KIND_BITONAL), Compression.GetLong(0),
                                      UIAutoBrightnessContrast.GetLong(0), FeedOrientation.GetLong(0)};
  for (const KRV400DeviceFilter filter : KRV400FilterChainPlan(settings)) {
    switch (filter) {
      case KRV400DeviceFilter::JpegDecoding:
        AddFilter(std::make_unique<CCompressionFilter>(GetLockManager(), kUncompressed));
        break;
      case KRV400DeviceFilter::PreImage:
        AddFilter(std::make_unique<CFilterPreImage>(group, GetImageHelperLib()));
        break;
      case KRV400DeviceFilter::AutoBrightnessContrast:
        AddFilter(std::make_unique<CFilterAutoBrightnessContrast>(group, GetImageHelperLib()));
        break;
      case KRV400DeviceFilter::KitImage:
        AddFilter(std::make_unique<CFilterKitImage>(group, settings.feedOrientation));
        break;
    }
  }
}

const char* KRV400DriverC::GetPipeSpec() { return RotationPipeSpec(GetCapabilities().positionUnmirrored != 0); }
