// The kit's rules of the network configuration settings: the enablers of
// the network manager's buttons, the switch that refuses networking and the
// Citrix enabler of the "Network..." button.
#pragma once

#include <cstdint>
#include <memory>

#include "include/sdkchoic.h"
#include "include/sdktags.h"

// An enabler {0, 1} of the buttons that act on the entry selected in one of
// the network lists: enabled while that list's setting names an entry (not
// empty, not "None"; for the local list also not "No Devices Found").
class SDKTagNetworkSelectedC : public SDKCheckedTagLongC {
 public:
  enum class List { Network, Local, Shared };
  SDKTagNetworkSelectedC(SDKDriverBaseC& driver, List list) : SDKCheckedTagLongC(driver), list_(list) {}
  const char* GetName() override;
  bool IsEnabled() override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  List list_;
};

// "NetworkDisableNetworking": non-zero refuses network and Citrix devices;
// what it offers follows the driver's networking policy.
class SDKTagNetworkDisableNetworkingC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagNetworkDisableNetworkingC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override;
  const char* GetName() override { return "NetworkDisableNetworking"; }
  bool IsPersistent() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// "NetworkDisableNetworkingDialog": the enabler {0} of the networking
// controls, enabled unless networking is refused.
class SDKTagNetworkDisableNetworkingDialogC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagNetworkDisableNetworkingDialogC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "NetworkDisableNetworkingDialog"; }
  bool IsEnabled() override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// "NotUsingCitrix": reads 1, and 0 while the driver runs in a Citrix
// session with Citrix support on.
class SDKTagNotUsingCitrixC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagNotUsingCitrixC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "NotUsingCitrix"; }
  bool IsEnabled() override;
  void GetDisabledValue(SDKLongC& out) override { out = 0; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};
