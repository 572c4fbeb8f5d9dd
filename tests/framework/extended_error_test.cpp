// Extended error texts: the size of the host's buffer, a driver's own longer
// text, and the ZEF_DRV_GET_STRING text when there is none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/lk1.h"
#include "test_host.h"

namespace {

using zeftest::HostTest;

constexpr uint16_t kId = 7;

// A device with a longer text for one code, and one that claims a text but
// leaves the buffer empty.
class DeviceWithExtendedTexts : public zeftest::Device {
 public:
  long GetExtendedError(long code, char* buffer) override {
    asked.push_back(code);
    if (code == -4401) {
      strcpy(buffer, "The feeder is empty: put the pages in face down.");
      return 0;
    }
    if (code == -4426) return 0;
    return SDKDriverBaseC::GetExtendedError(code, buffer);
  }
  std::vector<long> asked;
};

class ExtendedErrorTest : public HostTest {
 protected:
  void SetUp() override { OpenStartAndChain(kId); }
  std::string Extended(long status) {
    std::string text(SDK_EXTENDED_ERROR_SIZE, '#');
    EXPECT_EQ(host_.Send(ZEF_DRV_GET_EXTENDED_ERROR, status, text.data()), 0);
    return text.c_str();
  }
  std::string String(long status) {
    char text[SDK_ERROR_STRING_SIZE] = "";
    EXPECT_EQ(host_.Send(ZEF_DRV_GET_STRING, status, text), 0);
    return text;
  }
  DeviceWithExtendedTexts& device() { return *static_cast<DeviceWithExtendedTexts*>(device_); }

  zeftest::DeviceFactoryScope texts_{[this] {
    auto device = std::make_unique<DeviceWithExtendedTexts>();
    device_ = device.get();
    return device;
  }};
};

TEST_F(ExtendedErrorTest, TheHostsBufferForExtendedErrorsHoldsEightKilobytes) {
  EXPECT_EQ(host_.Send(ZEF_DRV_GET_EXTENDED_ERROR_LENGTH), 8192);
}

TEST_F(ExtendedErrorTest, TheDriversLongerTextComesFirst) {
  struct Case {
    long status;
    long asked;  // the plain code the driver is asked for
    std::string want;
  } cases[] = {
      {-4401, -4401, "The feeder is empty: put the pages in face down."},
      {Status(-4401, kId), -4401, "The feeder is empty: put the pages in face down."},
      {Status(-4401, 9), -4401, "The feeder is empty: put the pages in face down."},
      // No longer text, or an empty one: the text of ZEF_DRV_GET_STRING.
      {-4500, -4500, String(-4500)},
      {Status(-4502, kId), -4502, String(Status(-4502, kId))},
      {-4426, -4426, String(-4426)},
  };
  for (const Case& c : cases) {
    device().asked.clear();
    EXPECT_EQ(Extended(c.status), c.want) << std::hex << c.status;
    EXPECT_EQ(device().asked, std::vector<long>{c.asked}) << std::hex << c.status;
  }
  EXPECT_FALSE(String(-4500).empty());
}

TEST_F(ExtendedErrorTest, WithNoTextAnywhereTheBufferIsEmpty) {
  EXPECT_EQ(Extended(-1), "");
  EXPECT_EQ(host_.Send(ZEF_DRV_GET_EXTENDED_ERROR, -4500, nullptr), Status(SDK_ERR_NOT_SUPPORTED, kId));
}

}  // namespace
