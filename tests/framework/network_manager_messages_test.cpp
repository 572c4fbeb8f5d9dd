// The network manager's messages through ZefMain: sharing and unsharing the
// local scanner, and storing and removing a network scanner entry. Each
// message carries its operation's arguments (the flags in p2, the share
// name in p1), its answer is the host's status, and none of them goes on
// to the next module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdknetlists.h"
#include "include/sdknetdev.h"
#include "test_host.h"
#include "transport/sdksharelist.h"
#include "win32/file.h"
#include "win32/profile.h"
#include "win32/version.h"
#include "winui/msgbox.h"

namespace {

using zeftest::HostTest;

class NetworkManagerDevice : public zeftest::Device {
 public:
  zeftest::TextTag shareName{*this, {5829, "NetworkAddShareName", {}}};
  zeftest::LongTag timeout{*this, {5831, "NetworkAddTimeout", {}}};
  zeftest::TextTag localConfig{*this, {5827, "NetworkLocalConfig", {}}};
  zeftest::LongTag serverType{*this, {5835, "NetworkAddServerType", {}}};
  zeftest::TextTag serverName{*this, {5836, "NetworkAddServerName", {}}};
  zeftest::TextTag serverIP{*this, {5837, "NetworkAddServerIP", {}}};
  zeftest::LongTag serverPort{*this, {5838, "NetworkAddServerPort", {}}};
  zeftest::TextTag userName{*this, {5830, "NetworkAddUserName", {}}};
  NetworkNetworkConfigTagBaseC networkConfig{*this};
};

class NetworkManagerMessagesTest : public HostTest {
 protected:
  void SetUp() override {
    // A system before the user folders publishes through the network
    // share library of the stand-in, with no program to run.
    zefwin::WindowsVersion version;
    version.major = 5;
    zefwin::SetWindowsVersion(version);
    OpenStartAndChain(kId);
    zefwin::TakeMessageBoxCalls();
  }
  void TearDown() override { zefwin::SetWindowsVersion(zefwin::WindowsVersion{}); }

  NetworkManagerDevice& manager() { return *manager_; }

  static std::string ShareLine(int n) {
    char value[256] = "";
    const std::string key = "Share" + std::to_string(n);
    GetPrivateProfileStringA("Shared Scanners", key.c_str(), "(none)", value, sizeof value,
                             GetShareListPath().c_str());
    return value;
  }
  static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const zefwin::MessageBoxCall& box : zefwin::TakeMessageBoxCalls()) texts.push_back(box.text);
    return texts;
  }
  // Messages of the network manager the next module received.
  size_t PassedOn() const {
    size_t n = 0;
    for (const zefhost::SentMessage& m : next_.Received())
      n += m.Code() >= SDK_MSG_SHARE_SCANNER && m.Code() <= SDK_MSG_REMOVE_NETWORK_SCANNER;
    return n;
  }

  static constexpr uint16_t kId = 11;
  NetworkManagerDevice* manager_ = nullptr;
  zeftest::DeviceFactoryScope managerFactory_{[this] {
    auto device = std::make_unique<NetworkManagerDevice>();
    manager_ = device.get();
    return device;
  }};
};

TEST_F(NetworkManagerMessagesTest, ShareAndUnsharePublishAndWithdrawTheLocalScanner) {
  manager().localConfig.SetAscii("TOVAK KR-2400 on SCSI 0:1:0");
  manager().shareName.SetAscii("desk");
  manager().timeout.SetLong(0, 30);
  ASSERT_EQ(host_.Send(SDK_MSG_SHARE_SCANNER, 0, Value(0)), 0);
  EXPECT_EQ(ShareLine(1), "DESK");
  EXPECT_TRUE(Exists(GetShareFolder("desk")));

  // The same name again: p2 is the flags, whose bit 0 asks for the box.
  // A refusal is the operation's answer, which reaches the host as it is.
  EXPECT_EQ(host_.Send(SDK_MSG_SHARE_SCANNER, 0, Value(0)), SDK_ERR_BAD_NETWORK_NAME);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(host_.Send(SDK_MSG_SHARE_SCANNER, 0, Value(1)), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"There appears to already be a scanner shared by that name.  Please choose another name."});
  EXPECT_EQ(ShareLine(2), "(none)");

  // p1 names the share; without one nothing is unshared.
  EXPECT_EQ(host_.Send(SDK_MSG_UNSHARE_SCANNER, 0, nullptr), 0);
  EXPECT_EQ(ShareLine(1), "DESK");
  char name[] = "desk";
  EXPECT_EQ(host_.Send(SDK_MSG_UNSHARE_SCANNER, reinterpret_cast<long>(name), nullptr), 0);
  EXPECT_EQ(ShareLine(1), "");
  EXPECT_FALSE(Exists(GetShareFolder("desk")));
  EXPECT_EQ(PassedOn(), 0u);
}

TEST_F(NetworkManagerMessagesTest, AddAndRemoveStoreAndEmptyANetworkScannerEntry) {
  manager().serverType.SetLong(0, 1);
  manager().serverIP.SetAscii("10.0.0.7");
  manager().serverPort.SetLong(0, 1865);
  manager().shareName.SetAscii("scan");
  manager().userName.SetAscii("ann");
  ASSERT_EQ(host_.Send(SDK_MSG_ADD_NETWORK_SCANNER, 0, Value(0)), 0);
  const std::string section = GetModuleBaseName();
  const std::string title = section + " on Network - 10.0.0.7:1865\\scan";
  std::string connection;
  std::string user;
  ASSERT_EQ(SDKNetworkDevC::ReadNetworkEntry(1, section.c_str(), connection, user), 0);
  EXPECT_EQ(connection, title);
  EXPECT_EQ(user, "ann");

  // The same connection again, without and with the box.
  EXPECT_EQ(host_.Send(SDK_MSG_ADD_NETWORK_SCANNER, 0, Value(0)), SDK_ERR_BAD_NETWORK_NAME);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(host_.Send(SDK_MSG_ADD_NETWORK_SCANNER, 0, Value(1)), SDK_ERR_CANCELLED);
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(SDKNetworkDevC::ReadNetworkEntry(2, section.c_str(), connection, user), -1);

  manager().networkConfig.CreateChoice();
  manager().networkConfig.SetAscii(title.c_str());
  EXPECT_EQ(host_.Send(SDK_MSG_REMOVE_NETWORK_SCANNER), 0);
  ASSERT_EQ(SDKNetworkDevC::ReadNetworkEntry(1, section.c_str(), connection, user), 0);
  EXPECT_EQ(connection, "");
  EXPECT_EQ(user, "");
  EXPECT_EQ(PassedOn(), 0u);
}

}  // namespace
