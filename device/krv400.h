// The driver object of the module for the KR-2400, KR-3400 and KR-4400
// scanners: the kit's driver base filled in for the three models.
#pragma once

#include "device/krv400tags.h"
#include "framework/sdkdrvr.h"
#include "framework/sdknettags.h"
#include "framework/sdkseltags.h"
#include "include/sdkdefv.h"

// ---- What the kit reads of the device: its capability table ----
// One section per model (150, 151, 152), in static storage that the
// device's capability set-up writes at each driver start on the host thread
// and every driver object of the process reads.
extern SDKDefPair* const KRV400ConfigRecords;

class KRV400DriverC final : public SDKDriverBaseC {
 public:
  KRV400DriverC();
  ~KRV400DriverC() override;

  // ---- What the kit calls of the device ----
  SDKDefPair* GetConfigRecords() override;

 private:
  // ---- Configuration settings: the host sees them as soon as the driver
  // is open, so that it can select the scanner and set up sharing first ----
  // The connection that a serving program hands to this instance.
  KRV400LongAnyTagC networkSocketHandle_;
  KRV400LongAnyTagC networkSocketTimeout_;
  KRV400TextTagC networkConnectionInfo_;
  KRV400LongAnyTagC networkYieldProc_;
  KRV400LongAnyTagC networkYieldProcParam_;
  // Enablers of the network manager's buttons.
  SDKTagNetworkSelectedC networkNetworkSelected_;
  SDKTagNetworkSelectedC networkLocalSelected_;
  SDKTagNetworkSelectedC networkSharedSelected_;
  // The network scanner entry the user is adding: how its server is named
  // (0 computer name, 1 address and port), the name or the address and
  // port, the share and the user on it, and the time-out.
  KRV400LongListTagC networkAddServerType_;
  KRV400ServerFieldTagC<KRV400TextTagC> networkAddServerName_;
  KRV400ServerFieldTagC<KRV400TextTagC> networkAddServerIP_;
  KRV400ServerFieldTagC<KRV400LongRangeTagC> networkAddServerPort_;
  KRV400TextTagC networkAddShareName_;
  KRV400TextTagC networkAddUserName_;
  KRV400LongRangeTagC networkAddTimeout_;
  KRV400ServerFieldTagC<KRV400TextTagC> networkPortNumberText_;
  SDKTagNetworkDisableNetworkingC networkDisableNetworking_;
  SDKTagNetworkDisableNetworkingDialogC networkDisableNetworkingDialog_;
  KRV400ServerFieldTagC<KRV400TextTagC> networkIPText_;
  KRV400LongListTagC supportsCitrix_;
  SDKTagNotUsingCitrixC notUsingCitrix_;
  // The scanner selection.
  SDKTagConfigurationsC configurations_;
  SDKTagScannerIdC scannerId_;
  SDKTagRescanC rescan_;
  KRV400Config1TagC config1_;

  // ---- The standard scan settings, published at the start ----
  KRV400ScanSettingsC scanSettings_{*this};
};
