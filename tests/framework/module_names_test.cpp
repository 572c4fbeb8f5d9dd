// The names the module goes by: its base name, the settings section of the
// selected scanner, and the module names in error texts.
#include <gtest/gtest.h>

#include <string>

#include "kit/lk1.h"
#include "test_host.h"

namespace {

using zeftest::HostTest;

TEST(ModuleBaseNameTest, IsTheFileNameWithoutFolderUpToItsFirstDot) {
  struct Case {
    const char* fileName;
    const char* want;
  } cases[] = {
      {"C:\\Drivers\\drv.main.ZFN", "drv"},
      {"D:\\a.b\\KRV400.ZFN", "KRV400"},  // a dot in a folder does not count
      {"C:KRV400.ZFN", "KRV400"},
      {"KRV400", "KRV400"},
      {"C:\\Drivers\\", ""},
      {".ZFN", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SDKModuleBaseNameOf(c.fileName), c.want) << c.fileName;
}

class ModuleNamesTest : public HostTest {
 protected:
  void SetUp() override { OpenStartAndChain(kId); }
  static constexpr uint16_t kId = 7;
};

TEST_F(ModuleNamesTest, TheSettingsSectionNamesTheSelectedScanner) {
  const std::string base = GetModuleBaseName();
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(device().GetSettingsSection(), base + "-None");
  device().scannerId.SetAscii("TOVAK KR-4400");
  EXPECT_EQ(device().GetSettingsSection(), base + "-TOVAK KR-4400");

  SDKDriverBaseC withoutScannerId;
  EXPECT_EQ(withoutScannerId.GetSettingsSection(), base + "-");
}

TEST_F(ModuleNamesTest, AnErrorTextNamesTheModuleOnlyWhenTheKitKnowsIt) {
  struct Case {
    uint16_t id;
    const char* name;  // the kit's name of the id; null: none
    std::string suffix;
  } cases[] = {
      {kId, "Seven", " [Seven] (-4500)"},
      {0x4242, nullptr, " (-4500)"},
  };
  for (const Case& c : cases) {
    LkSetModuleName(c.id, c.name);
    const long status = Status(-4500, c.id);
    char out[SDK_ERROR_TEXT_SIZE] = "";
    EXPECT_EQ(SDKFormatErrorText(device_, status, out, false), -4500);
    char kit[128] = "";
    LkMessageText(0, nullptr, status, kit, sizeof kit);
    EXPECT_EQ(out, kit + c.suffix) << c.id;
    LkSetModuleName(c.id, nullptr);
  }
}

}  // namespace
