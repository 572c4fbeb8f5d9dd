// Error texts: the host's ZEF_DRV_GET_STRING, the formatted error text and
// the error box.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "kit/lk1.h"
#include "test_host.h"
#include "winui/msgbox.h"

namespace {

using zeftest::HostTest;

// The kit runtime's own text of a code.
std::string KitText(long code) {
  // The buffer starts all zero and the kit is given only 127 of its 128 bytes, so the text stays
  // terminated; a code for which nothing is written gives an empty string.
  char text[128] = "";
  LkMessageText(0, nullptr, code, text, 127);
  return text;
}

// A device with a string table of its own.
class DeviceWithStrings : public zeftest::Device {
 public:
  // Strings are looked up by the positive form of a code: error -4715 is found under id 4715. An
  // unknown id returns 0 and leaves the buffer alone.
  int LoadString(HINSTANCE, UINT id, char* buffer, int size) override {
    static const std::map<UINT, const char*> strings = {{4715, "Scanner jammed."}, {128, "Version 9"}};
    const auto found = strings.find(id);
    if (found == strings.end()) return 0;
    // strncpy adds no terminator when the text fills the room it is given, hence the zero written
    // by hand below. The size must be at least 1.
    strncpy(buffer, found->second, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return static_cast<int>(strlen(buffer));
  }
};

class ErrorTextTest : public HostTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_.Open(), 0);
    ASSERT_EQ(host_.SetNext(next_), 0);
    // Gives the module under test id 7. Status(code, kId) is then one of its own errors, while a
    // status packed with 9 belongs to another module.
    ASSERT_EQ(host_.Send(ZEF_DRV_SET_ERROR, kId), 0);
  }
  std::string GetString(long status) {
    char text[SDK_ERROR_STRING_SIZE];
    // The filler makes an unwritten buffer come back as a run of # instead of passing for an empty
    // text; the zero in the last byte keeps the conversion to a string inside the array.
    memset(text, '#', sizeof text);
    text[sizeof text - 1] = '\0';
    EXPECT_EQ(host_.Send(ZEF_DRV_GET_STRING, status, text), 0);
    return text;
  }

  static constexpr uint16_t kId = 7;
  // As a member, the factory is in place before SetUp opens the host. The caller of the factory
  // owns the device; device_ only points to it.
  zeftest::DeviceFactoryScope strings_{[this] {
    auto device = std::make_unique<DeviceWithStrings>();
    device_ = device.get();
    return device;
  }};
};

TEST_F(ErrorTextTest, TheModulesOwnStringsComeFirstThenTheKitsTexts) {
  // Without a kit text for this code, the expected strings below would be empty and prove little.
  // The kit takes the code in the upper 16 bits, hence the factor 65536.
  ASSERT_FALSE(KitText(-4502 * 65536).empty());
  struct Case {
    long status;
    std::string want;
  } cases[] = {
      {-4715, "Scanner jammed."},
      {Status(-4715, kId), "Scanner jammed."},
      {Status(-4502, kId), KitText(-4502 * 65536)},
      {-4502, KitText(-4502 * 65536)},
      {-128, "Version 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetString(c.status), c.want) << std::hex << c.status;
  // Plain codes and statuses with the module's own id are answered without asking the next module.
  EXPECT_TRUE(next_.Received().empty());
}

TEST_F(ErrorTextTest, AnotherModulesErrorIsAskedDownTheChainFirst) {
  next_.AnswerWith(ZEF_DRV_GET_STRING, [](long, long, void* p2) {
    strcpy(static_cast<char*>(p2), "next module's text");
    return 0L;
  });
  EXPECT_EQ(GetString(Status(-4715, 9)), "next module's text");
  ASSERT_EQ(next_.Received().size(), 1u);
  // The status is passed on still packed, with the other module's id in it.
  EXPECT_EQ(next_.Received()[0].p1, Status(-4715, 9));

  // Once the next module fails, the id is disregarded and the plain code -4715 is looked up in the
  // device's own strings.
  next_.AnswerWith(ZEF_DRV_GET_STRING, -1);
  EXPECT_EQ(GetString(Status(-4715, 9)), "Scanner jammed.");
}

TEST_F(ErrorTextTest, NoTextAnywhereLeavesTheBufferAsItWas) {
  char text[8] = "kept";
  // A missing text is no failure: the call still returns 0. Only the null buffer below is refused.
  EXPECT_EQ(host_.Send(ZEF_DRV_GET_STRING, -1, text), 0);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(host_.Send(ZEF_DRV_GET_STRING, -4715, nullptr), Status(SDK_ERR_NOT_SUPPORTED, kId));
}

TEST_F(ErrorTextTest, ARefusingHostStillGetsItsErrorTexts) {
  host_.SetHostState(SDK_HOST_STATE_REFUSING);
  EXPECT_EQ(GetString(-4715), "Scanner jammed.");
}

TEST_F(ErrorTextTest, TheFormattedTextNamesTheModuleOfAStatus) {
  LkSetModuleName(kId, "Seven");
  const std::string text = KitText(-4500 * 65536);
  struct Case {
    SDKDriverBaseC* driver;
    long code;
    short returned;
    std::string want;
  } cases[] = {
      {device_, -4500, -4500, KitText(-4500) + " (-4500)"},
      {device_, Status(-4500, kId), -4500, KitText(Status(-4500, kId)) + " [Seven] (-4500)"},
      {nullptr, Status(-4500, kId), -4500, KitText(-4500) + " (-4500)"},
  };
  // The plain code comes back whether or not the status was packed: Status(-4500, 7) returns
  // -4500. The name in brackets needs both a driver and a packed id, so the null driver gets the
  // text without it.
  for (const Case& c : cases) {
    char out[SDK_ERROR_TEXT_SIZE] = "";
    EXPECT_EQ(SDKFormatErrorText(c.driver, c.code, out, false), c.returned);
    EXPECT_EQ(out, c.want) << std::hex << c.code;
  }
  char plain[SDK_ERROR_TEXT_SIZE] = "";
  // True as the last argument leaves out the module name, but the number stays.
  SDKFormatErrorText(device_, Status(-4500, kId), plain, true);
  EXPECT_EQ(plain, KitText(Status(-4500, kId)) + " (-4500)");
  char untouched[8] = "kept";
  EXPECT_EQ(SDKFormatErrorText(device_, 0, untouched, false), 0);
  EXPECT_STREQ(untouched, "kept");
  // Takes the name back so that it does not outlast this test.
  LkSetModuleName(kId, nullptr);
}

TEST_F(ErrorTextTest, TheErrorBoxShowsTheTextUnderItsCaption) {
  // Drops boxes recorded earlier, so that the counts below cover this test alone.
  zefwin::TakeMessageBoxCalls();
  // A positive code is not an error: it returns 0 and shows no box.
  EXPECT_EQ(SDKErrorMessageBox(nullptr, 5), 0);
  EXPECT_TRUE(zefwin::TakeMessageBoxCalls().empty());
  EXPECT_EQ(SDKErrorMessageBox(nullptr, -4500), -4500);
  EXPECT_EQ(SDKErrorMessageBox(device_, Status(-4502, kId)), -4502);
  const std::vector<zefwin::MessageBoxCall> calls = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, KitText(-4500) + " (-4500)");
  EXPECT_EQ(calls[0].caption, "Scanner Error");
  EXPECT_EQ(calls[0].type, MB_ICONINFORMATION | MB_OK);
  EXPECT_EQ(calls[0].owner, nullptr);
  EXPECT_NE(calls[1].text.find("(-4502)"), std::string::npos);
}

}  // namespace
