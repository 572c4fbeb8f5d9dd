// The sharing messages through ZefMain: each reaches its own operation of
// the transport, which gets the message's arguments, and its answer, or
// the code it raised, is the host's status.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

using zeftest::HostTest;

// A transport whose sharing operations say that they ran and answer what
// the test sets.
class SharingDevice : public zeftest::Device {
 public:
  std::vector<std::string> calls;
  long answer = 0;
  long raise = 0;
  HWND parent = nullptr;
  uint32_t argument = 0;

  long ServeClient() override { return Run("ServeClient"); }
  long ServeAttach() override { return Run("ServeAttach"); }
  long OpenNetworkDialog(HWND window, uint32_t value) override {
    parent = window;
    argument = value;
    return Run("OpenNetworkDialog");
  }

 private:
  long Run(const char* name) {
    calls.emplace_back(name);
    if (raise != 0) SDKThrow(raise);
    return answer;
  }
};

class NetworkMessagesTest : public HostTest {
 protected:
  void SetUp() override { OpenStartAndChain(kId); }
  SharingDevice& sharing() { return *sharing_; }

  static constexpr uint16_t kId = 9;
  SharingDevice* sharing_ = nullptr;
  zeftest::DeviceFactoryScope sharingFactory_{[this] {
    auto device = std::make_unique<SharingDevice>();
    sharing_ = device.get();
    return device;
  }};
};

TEST_F(NetworkMessagesTest, EachMessageReachesItsOperationAndAnswersWithIt) {
  const struct {
    long code;
    const char* operation;
  } cases[] = {
      {ZEF_DRV_NETWORK_RESPOND, "ServeClient"},
      {ZEF_DRV_NETWORK_OPEN, "ServeAttach"},
      {ZEF_DRV_NETWORK_OPENDIALOG, "OpenNetworkDialog"},
  };
  for (const auto& [code, operation] : cases) {
    sharing().calls.clear();
    sharing().raise = 0;
    sharing().answer = 3;
    EXPECT_EQ(host_.Send(code), 3) << operation;
    sharing().raise = SDK_ERR_OUT_OF_ORDER;
    EXPECT_EQ(host_.Send(code), Status(SDK_ERR_OUT_OF_ORDER, kId)) << operation;
    EXPECT_EQ(sharing().calls, (std::vector<std::string>{operation, operation}));
  }
  // None of them is the next module's.
  EXPECT_TRUE(next_.Received().empty());
}

TEST_F(NetworkMessagesTest, TheDialogGetsTheParentWindowAndTheArgument) {
  HWND window = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(host_.Send(ZEF_DRV_NETWORK_OPENDIALOG, reinterpret_cast<long>(window), Value(0x55AA)), 0);
  EXPECT_EQ(sharing().parent, window);
  EXPECT_EQ(sharing().argument, 0x55AAu);
}

}  // namespace
