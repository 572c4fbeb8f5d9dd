// The choices of the driver's settings that are declared as data.
#include "device/krv400tags.h"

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
