// The built module's error texts through ZEF_DRV_GET_STRING: its own string
// resources for the scanner's errors -4700 to -4727, the kit runtime's texts
// for every other code, and statuses decoded to their code.
#include <gtest/gtest.h>

#include <string>

#include "host/modulehost.h"
#include "kit/lk1.h"
#include "support/temp_root.h"

namespace {

constexpr uint16_t kId = 3;

class ModuleTextsTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_.Open(), 0);
    ASSERT_EQ(host_.Send(ZEF_DRV_SET_ERROR, kId), 0);
  }
  std::string String(long status) {
    char text[SDK_ERROR_STRING_SIZE] = "";
    EXPECT_EQ(host_.Send(ZEF_DRV_GET_STRING, status, text), 0);
    return text;
  }
  static std::string KitText(long code) {
    char text[128] = "";
    LkMessageText(0, nullptr, code, text, sizeof text);
    return text;
  }
  static long Status(long code, uint16_t id) { return static_cast<long>((static_cast<uint32_t>(code) << 16) | id); }

  zefhost::ModuleHost host_{ZEF_MODULE};
};

TEST_F(ModuleTextsTest, TheScannersErrorsHaveTheModulesOwnTexts) {
  struct Case {
    long status;
    std::string want;
  } cases[] = {
      {-4700, "None"},
      {-4701, "The image area you requested is not available on the size paper that you fed.  (try the flatbed)"},
      {-4706, "Could not detect page size.   You may have to disable auto paper size detection"},
      {-4710, "Scanner is not responding, check card, power, and cables."},
      {-4715, "You must download a gamma table before scanning with 'User Download' selected."},
      {-4727, "Memory free error."},
      {Status(-4710, kId), "Scanner is not responding, check card, power, and cables."},
      // Another module's status that no next module explains.
      {Status(-4719, 9), "The scanner is warming up."},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.status), c.want) << std::hex << c.status;
  for (long code = -4727; code <= -4700; ++code) {
    EXPECT_FALSE(String(code).empty()) << code;
    EXPECT_TRUE(KitText(code).empty()) << code;  // nobody else could have given it
  }
}

TEST_F(ModuleTextsTest, EveryOtherCodeHasTheKitsText) {
  for (long code : {-4401L, -4500L, -4526L, -4728L, -4629L}) {
    ASSERT_FALSE(KitText(code).empty()) << code;
    EXPECT_EQ(String(code), KitText(code)) << code;
    EXPECT_EQ(String(Status(code, kId)), KitText(code)) << code;
  }
  // No text anywhere: nothing is written.
  EXPECT_EQ(String(-4699), "");
  EXPECT_EQ(String(-4729), "");
}

}  // namespace
