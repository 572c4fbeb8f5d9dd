// The tag registry: numbering by the open and the start, lookup by number
// and by name, and the enumeration the host relies on.
#include <gtest/gtest.h>

#include "framework/sdkdrvr.h"
#include "include/sdk.h"
#include "test_driver.h"
#include "test_tags.h"

namespace {

using zeftest::LongTag;
using zeftest::RaisedCode;
using zeftest::TextTag;

// Registry order: Window 1690, SubWindow 0, ScannerID 1290 (a configuration
// tag), then 0, 1280, 0, 1281.
struct RegistryDriver : zeftest::TestDriver {
  // Members are built in declaration order, so moving one changes the order the enumeration test
  // expects.
  zeftest::WindowTags windows{*this};
  TextTag scannerId{*this, {1290, "ScannerID", {}}};
  LongTag hiddenA{*this, {0, "HiddenA", {}}};
  LongTag brightness{*this, {1280, "Brightness", {}}};
  LongTag hiddenB{*this, {0, "HiddenB", {}}};
  LongTag contrast{*this, {1281, "Contrast", {}}};
};

TEST(TagRegistryTest, TheOpenNumbersOnlyConfigurationTagsAndTheStartTheRest) {
  RegistryDriver driver;
  // The tag already reports 1290 from its traits, yet lookup fails: it follows the registry's
  // numbering, not GetNumber.
  EXPECT_EQ(driver.FindTag(1290), nullptr);
  EXPECT_EQ(driver.CountNumberedTags(), 0);

  driver.OnNewDriver();
  EXPECT_EQ(driver.FindTag(1290), &driver.scannerId);
  EXPECT_EQ(driver.FindTag(1280), nullptr);
  EXPECT_EQ(RaisedCode([&] { driver.GetTag(1280); }), SDK_ERR_NO_SUCH_TAG);
  EXPECT_EQ(driver.CountNumberedTags(), 1);

  // The start also adds the missing start settings. Brightness is 1280 here while the start needs
  // 1282, so Declares says no and a second Brightness is added behind this one; Contrast matches
  // at 1281 and is not added.
  driver.OnStartDriver();
  EXPECT_EQ(driver.FindTag(1280), &driver.brightness);
  EXPECT_EQ(driver.GetTag(1281), &driver.contrast);
  EXPECT_TRUE(driver.IsStarted());
}

TEST(TagRegistryTest, TheHostEnumeratesNumberedTagsInRegistryOrder) {
  RegistryDriver driver;
  // Numbered without a start, which would add further settings and raise the count above 4. The
  // three tags with number 0 are skipped.
  driver.NumberAllTags();
  EXPECT_EQ(driver.CountNumberedTags(), 4);
  const uint16_t want[] = {SDK_TAG_WINDOW, 1290, 1280, 1281};
  for (long i = 0; i < 4; ++i) EXPECT_EQ(driver.GetNumberedTag(i), want[i]) << i;
  EXPECT_EQ(RaisedCode([&] { driver.GetNumberedTag(4); }), SDK_ERR_NOT_SUPPORTED);
}

TEST(TagRegistryTest, NumberZeroNeverReachesAHiddenTag) {
  RegistryDriver driver;
  zeftest::StartDriver(driver);
  // Several registered tags carry number 0, so a plain comparison of numbers would return the
  // first of them.
  EXPECT_EQ(driver.FindTag(0), nullptr);
  EXPECT_EQ(RaisedCode([&] { driver.GetTag(0); }), SDK_ERR_NO_SUCH_TAG);
  EXPECT_EQ(RaisedCode([&] { driver.GetTag(4242); }), SDK_ERR_NO_SUCH_TAG);
}

TEST(TagRegistryTest, NamesMatchUnderAsciiCaseFolding) {
  RegistryDriver driver;
  struct Case {
    const char* name;
    SDKTagBaseC* want;
  } cases[] = {
      {"Window", &driver.windows.window},
      {"window", &driver.windows.window},
      {"SUBWINDOW", &driver.windows.subWindow},
      {"hiddenb", &driver.hiddenB},
      {"Windo", nullptr},
      {"Windows", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  // The driver is never opened: names resolve without numbering. "Windo" and "Windows" show that
  // the whole length must match, not a prefix.
  for (const Case& c : cases) {
    EXPECT_EQ(driver.FindTagByName(c.name), c.want) << (c.name ? c.name : "null");
    if (!c.want) {
      EXPECT_EQ(RaisedCode([&] { driver.GetTagByName(c.name); }), SDK_ERR_NO_SUCH_TAG);
    }
  }
}

TEST(TagRegistryTest, TheFirstEntryWithANumberWins) {
  zeftest::TestDriver driver;
  zeftest::WindowTags windows{driver};
  LongTag first{driver, {1300, "First", {}}};
  LongTag second{driver, {1300, "Second", {}}};
  zeftest::StartDriver(driver);
  EXPECT_EQ(driver.GetTag(1300), &first);
  EXPECT_EQ(driver.FindTag(1300), &first);
}

// The lookup hint is shared by every driver of the module: each lookup must
// still answer the tag of its own registry.
TEST(TagRegistryTest, TwoDriversSharingTheLookupHintFindTheirOwnTags) {
  // The two drivers register 1280 and 1281 in opposite order, so the same position holds different
  // numbers.
  zeftest::TestDriver a;
  LongTag a1280{a, {1280, "A1280", {}}};
  LongTag a1281{a, {1281, "A1281", {}}};
  zeftest::WindowTags aWindows{a};
  zeftest::TestDriver b;
  LongTag b1281{b, {1281, "B1281", {}}};
  LongTag b1280{b, {1280, "B1280", {}}};
  zeftest::WindowTags bWindows{b};
  zeftest::StartDriver(a);
  zeftest::StartDriver(b);

  // Switching between drivers makes a lookup begin with the hint the other one left.
  EXPECT_EQ(a.GetTag(1281), &a1281);
  EXPECT_EQ(b.GetTag(1281), &b1281);
  EXPECT_EQ(a.GetTag(1280), &a1280);
  EXPECT_EQ(b.GetTag(1280), &b1280);
  EXPECT_EQ(b.GetTag(1280), &b1280);
  // Window has the same number and the same position in both registries, so only the driver tells
  // the two tags apart.
  EXPECT_EQ(a.GetTag(SDK_TAG_WINDOW), &aWindows.window);
  EXPECT_EQ(b.GetTag(SDK_TAG_WINDOW), &bWindows.window);
}

}  // namespace
