// The device's filter chain: which filters a scan gets.
#include "device/krv400filterchain.h"

namespace {

constexpr long kUncompressed = 1;
constexpr long kUnturned = 1;

}  // namespace

std::vector<KRV400DeviceFilter> KRV400FilterChainPlan(const KRV400FilterSettings& settings) {
  const bool autoBlackWhite = settings.autoBrightnessContrast != 0;
  std::vector<KRV400DeviceFilter> plan;
  if (settings.bitonal ? autoBlackWhite : settings.compression == kUncompressed)
    plan.push_back(KRV400DeviceFilter::JpegDecoding);
  if (autoBlackWhite) {
    plan.push_back(KRV400DeviceFilter::PreImage);
    plan.push_back(KRV400DeviceFilter::AutoBrightnessContrast);
  }
  if (settings.feedOrientation != kUnturned && plan.empty()) plan.push_back(KRV400DeviceFilter::KitImage);
  return plan;
}
