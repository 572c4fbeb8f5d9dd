// The device list of the driver's I/O part: the network device's names
// first, then one name per address of the network scanner address list as
// the settings file holds it when the walk starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/krv400io.h"
#include "device/krv400netlist.h"
#include "framework/sdkdrvr.h"
#include "support/temp_root.h"

namespace {

using Names = std::vector<std::string>;

// Every name a walk from its reset gives; each description must be empty
// once the stored addresses come.
Names Walk(SDKDevC& device, Names* descriptions = nullptr) {
  Names names;
  device.EnumReset();
  std::string name;
  std::string description = "unset";
  while (device.EnumNext(&name, &description)) {
    names.push_back(name);
    if (descriptions) descriptions->push_back(description);
  }
  return names;
}

void Store(const Names& addresses) {
  NetAddressListC list(GetModuleBaseName());
  list.Load();
  for (const std::string& address : addresses) ASSERT_GE(list.Add(address), 0) << address;
  list.Save();
}

// The network device alone, without the driver's own names.
class PlainNetworkDevice : public SDKNetworkDevC {
 public:
  bool AcceptsStiDevice(const SDKStiDeviceRecord*) override { return false; }
};

class NetworkDeviceList : public zeftest::RootTest {
 protected:
  Names NetworkDevicesOwn() {
    PlainNetworkDevice plain;
    return Walk(plain);
  }

  KRV400IoC io_;
};

TEST_F(NetworkDeviceList, StoredAddressesFollowTheNetworkDevicesNames) {
  const Names own = NetworkDevicesOwn();
  EXPECT_EQ(Walk(io_), own) << "nothing stored: the network device's names alone";

  Store({"127.0.0.2", "127.0.0.3"});
  Names descriptions;
  const Names names = Walk(io_, &descriptions);
  Names expected = own;
  expected.push_back("TOVAK Network - (127.0.0.2)");
  expected.push_back("TOVAK Network - (127.0.0.3)");
  EXPECT_EQ(names, expected);
  ASSERT_EQ(descriptions.size(), names.size());
  for (size_t i = own.size(); i < descriptions.size(); ++i) EXPECT_EQ(descriptions[i], "") << names[i];
}

TEST_F(NetworkDeviceList, EachWalkReadsTheAddressesStoredWhenItStarts) {
  const size_t own = NetworkDevicesOwn().size();
  Store({"127.0.0.2"});
  io_.EnumReset();
  std::string name;
  for (size_t i = 0; i < own; ++i) ASSERT_TRUE(io_.EnumNext(&name, nullptr));
  Store({"127.0.0.4"});  // while the walk goes
  ASSERT_TRUE(io_.EnumNext(&name, nullptr));
  EXPECT_EQ(name, "TOVAK Network - (127.0.0.2)");
  EXPECT_FALSE(io_.EnumNext(&name, nullptr));
  EXPECT_FALSE(io_.EnumNext(&name, nullptr)) << "an ended walk stays ended until its reset";

  const Names again = Walk(io_);
  ASSERT_EQ(again.size(), own + 2);
  EXPECT_EQ(again.back(), "TOVAK Network - (127.0.0.4)");
}

}  // namespace
