// Sharing a scanner of this computer: its share folder under the network
// setup folder with the share's settings, the folder published as a network
// share, and its line in the share list that the networking server reads.
// The setup folder itself is published once under a root share name so
// that other computers can read the share list. Dialog or host thread.
#pragma once

#include <cstdint>
#include <string>

#include "include/sdk.h"

class SDKDriverBaseC;

// The remark of every share this driver publishes.
constexpr const char* SDK_SHARE_REMARK = "OVRA Networking Share";

class SDKScannerSharingC {
 public:
  explicit SDKScannerSharingC(SDKDriverBaseC& driver) : driver_(driver) {}
  // Shares the scanner "NetworkLocalConfig" names under the name
  // "NetworkAddShareName" with the time-out "NetworkAddTimeout"; bit 0 of
  // the flags asks for boxes. 0, or the code of the refusal.
  long ShareScanner(uint32_t flags);
  // Stops sharing a share of this driver; a share of another driver, or
  // one that is not there, is left alone. Always 0.
  long UnshareScanner(const char* share);

 private:
  SDKDriverBaseC& driver_;
};

// Makes the setup folder and publishes it under the first root share name
// that can be had, unless the share list names one already; raises
// SDK_ERR_SHARE_REFUSED when none can.
void EnsureShareRoot();
