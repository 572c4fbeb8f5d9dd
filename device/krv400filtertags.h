// The driver's filter settings: the kit's, offered only while the driver's
// filters can be offered (for this scanner: bitonal output).
#pragma once

#include "device/krv400tags.h"
#include "framework/sdkfiltertags.h"

template <class Base>
class KRV400FilterTagC : public KRV400TagC<Base> {
 public:
  using KRV400TagC<Base>::KRV400TagC;
  bool IsEnabled() override { return this->GetDriver().IsFilterAvailable(); }
};

// The configuration shows the filters alone: this scanner detects no codes
// and straightens no pages in software.
class KRV400FilterConfigureDlgTagC : public KRV400FilterTagC<SDKTagFilterConfigureDlgC> {
 public:
  using KRV400FilterTagC::KRV400FilterTagC;
  bool IsConfigurationMode() override { return true; }
};
