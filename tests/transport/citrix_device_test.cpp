// The network device and the Citrix channel: inside an ICA session the
// device list is the client machine's scanner alone, selecting it opens the
// channel and greets the client machine, and a serving instance serves
// over the channel only where the client machine's virtual driver runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "citrix/ica_connection.h"
#include "include/sdknetdev.h"
#include "network_test_devices.h"
#include "platform/citrix/echo_driver.h"
#include "scsi_test_bus.h"
#include "support/raised_code.h"
#include "support/temp_root.h"
#include "transport/sdkchannel.h"
#include "transport/sdkcitrixlocal.h"

extern "C" int Load(IcaDriverLink* link);

namespace zeftest {
namespace {

constexpr uint16_t kWdMaximum = 1600;

std::string ChannelName() {
  char name[8] = "";
  MakeVirtualChannelName(name);
  return name;
}

class CitrixDeviceTest : public TransportBusTest {
 protected:
  TempRoot root_;
  ClientTestDevice device_;
};

TEST_F(CitrixDeviceTest, InAnIcaSessionWithCitrixSupportTheListIsTheClientMachinesScannerAlone) {
  struct Case {
    const char* what;
    bool session;
    long supportsCitrix;
    Listing listing;
  } cases[] = {
      {"in a session with support", true, 1, {{SDK_CITRIX_NAME, ""}}},
      {"in a session without support", true, 0, {}},
      {"at the console", false, 1, {}},
  };
  for (const Case& c : cases) {
    std::optional<EchoDriver> driver;
    std::optional<zefwin::IcaConnection> client;
    if (c.session) {
      driver.emplace(ChannelName(), kWdMaximum - ICA_VD_HEADER_SIZE);
      client.emplace(&EchoDriver::Load, zefwin::IcaConnectionOptions{kWdMaximum, "MACHINE7"});
      ASSERT_EQ(client->Connect(), ICA_OK);
    }
    device_.supportsCitrix.SetLong(0, c.supportsCitrix);
    EXPECT_EQ(Enumerate(device_), c.listing) << c.what;
    EXPECT_EQ(Enumerate(device_), c.listing) << c.what << ", after a reset";
  }
}

TEST_F(CitrixDeviceTest, SelectingCitrixGreetsTheClientMachineAndTakesItsRefusal) {
  device_.supportsCitrix.SetLong(0, 1);
  zefwin::IcaConnection client(&Load, {kWdMaximum, "MACHINE7"});
  ASSERT_EQ(client.Connect(), ICA_OK);
  // The client machine here is this program, which exports no entry point
  // for the instance that would serve.
  EXPECT_EQ(RaisedCode([&] { device_.Select(SDK_CITRIX_NAME); }), SDK_ERR_NO_ENTRY);
  EXPECT_FALSE(device_.IsNetworkMode());
  EXPECT_FALSE(client.SessionWrites().empty());
}

TEST_F(CitrixDeviceTest, ServingOverTheChannelOpensTheConfiguredDeviceAndNeedsTheVirtualDriver) {
  ServingTestDevice serving;
  serving.connectionInfo.SetAscii(SDK_CITRIX_NAME);
  // The device served is the one the settings name: none here.
  EXPECT_EQ(RaisedCode([&] { serving.ServeAttach(); }), SDK_ERR_NO_SCANNER);
  EXPECT_TRUE(serving.IsServing());
  EXPECT_EQ(RaisedCode([&] { serving.ServeClient(); }), SDK_ERR_OUT_OF_ORDER);
}

}  // namespace
}  // namespace zeftest
