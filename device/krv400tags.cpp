// The choices of the driver's settings that are declared as data.
#include "device/krv400tags.h"

#include <string_view>

#include "framework/sdktext.h"

namespace {

// How the scanner's network link names the scanners it reaches.
constexpr const char* kOwnNetworkPrefix = "TOVAK Network - ";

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
