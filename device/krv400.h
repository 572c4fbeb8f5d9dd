// The driver object of the module for the KR-2400, KR-3400 and KR-4400
// scanners: the kit's driver base filled in for the three models.
#pragma once

#include "framework/sdkdrvr.h"

class KRV400DriverC final : public SDKDriverBaseC {
 public:
  KRV400DriverC();
  ~KRV400DriverC() override;
};
