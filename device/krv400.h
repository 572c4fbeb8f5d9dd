// The driver object of the module for the KR-2400, KR-3400 and KR-4400
// scanners: the kit's driver base filled in for the three models.
#pragma once

#include "device/krv400tags.h"
#include "framework/sdkdrvr.h"

class KRV400DriverC final : public SDKDriverBaseC {
 public:
  KRV400DriverC();
  ~KRV400DriverC() override;

 private:
  // The network scanner entry the user is adding: how its server is named
  // (0 computer name, 1 address and port), the share and the user on it,
  // and the time-out. Configuration settings: the host sees them as soon
  // as the driver is open.
  KRV400LongListTagC networkAddServerType_;
  KRV400TextTagC networkAddShareName_;
  KRV400TextTagC networkAddUserName_;
  KRV400LongRangeTagC networkAddTimeout_;
};
