// Brightness and contrast: the host's one number over an automatic switch
// and a manual level, the preset levels, the choices the switches' own
// choices allow, the defaults and the "Auto" texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_driver.h"
#include "support/temp_root.h"

namespace {

using zeftest::ChoiceTexts;
using zeftest::LongItems;

// Switches with a single declared choice, for a scanner that cannot do automatic or cannot do
// anything else.
inline const SDKLongC kManualOnly[] = {0};
inline const SDKLongC kAutoOnly[] = {1};

// The six settings, with the switches' declared choices given by the test.
class LevelDriver : public zeftest::TestDriver {
 public:
  // Both switches get the same choices and default, so one row of a test covers brightness and
  // contrast together.
  LevelDriver(std::span<const SDKLongC> switches, long switchDefault, std::vector<SDKDefPair> pairs = {})
      : brightnessAuto(*this, switches, switchDefault), contrastAuto(*this, switches, switchDefault) {
    // The section number must equal the model id set below, or the driver would not find the
    // test's pairs. The end record closes the table and has to come last.
    table_ = {{SDK_DEF_SECTION, 151}};
    table_.insert(table_.end(), pairs.begin(), pairs.end());
    table_.push_back({SDK_DEF_END, 0});
    SetModelId(151);
  }
  // Hands out a pointer into the vector, which stays valid because the table is not changed after
  // construction.
  SDKDefPair* GetConfigRecords() override { return table_.data(); }

  SDKTagBrightnessC brightness{*this};
  zeftest::ListedBrightnessAuto brightnessAuto;
  SDKTagBrightnessManualC brightnessManual{*this};
  SDKTagContrastC contrast{*this};
  zeftest::ListedContrastAuto contrastAuto;
  SDKTagContrastManualC contrastManual{*this};

 private:
  std::vector<SDKDefPair> table_;
};

// The two ends and the default of a choice, without the step; comparing it whole keeps the case
// tables short.
struct RangeShape {
  long min, max, defaultValue;
  bool operator==(const RangeShape&) const = default;
};

void PrintTo(const RangeShape& r, std::ostream* out) { *out << r.min << ".." << r.max << " default " << r.defaultValue; }

RangeShape ShapeOf(SDKTagBaseC& tag) {
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.FreshChoice();
  return {choice->GetLong(SDK_ITEM_FIRST), choice->GetLong(SDK_ITEM_LAST), choice->GetDefaultLong(0)};
}

class BrightnessContrastTagsTest : public zeftest::RootTest {};

// Writing the automatic value turns the switch on, and writing a level turns it off and stores the
// level. Reading gives the automatic value while the switch is on, otherwise the manual level.
TEST_F(BrightnessContrastTagsTest, AutomaticAndManualLevelsReadBackThroughTheOneNumber) {
  LevelDriver driver{zeftest::kSwitchItems, 0};
  zeftest::StartDriver(driver);
  driver.brightness.SetLong(0, SDK_BRIGHTNESS_AUTO);
  EXPECT_EQ(driver.brightness.GetLong(0), SDK_BRIGHTNESS_AUTO);
  EXPECT_EQ(driver.brightnessAuto.GetLong(0), 1);
  // Automatic leaves the manual level as it was.
  EXPECT_EQ(driver.brightnessManual.GetLong(0), 128);
  driver.brightness.SetLong(0, 40);
  EXPECT_EQ(driver.brightness.GetLong(0), 40);
  EXPECT_EQ(driver.brightnessAuto.GetLong(0), 0);

  driver.contrast.SetLong(0, SDK_CONTRAST_AUTO);
  EXPECT_EQ(driver.contrast.GetLong(0), SDK_CONTRAST_AUTO);
  EXPECT_EQ(driver.contrastAuto.GetLong(0), 1);
  driver.contrast.SetLong(0, 200);
  EXPECT_EQ(driver.contrast.GetLong(0), 200);
  EXPECT_EQ(driver.contrastManual.GetLong(0), 200);
}

// The numbers -2, -1 and 0 select the levels of keys 4001, 4002 and 4003, or 150, 128 and 115
// without them. The level is what gets stored, so a preset does not read back as itself: -2 reads
// as 150.
TEST_F(BrightnessContrastTagsTest, APresetIsStoredAsItsLevel) {
  struct Case {
    std::vector<SDKDefPair> pairs;
    long preset;
    long level;
  } cases[] = {
      {{}, -2, 150}, {{}, -1, 128}, {{}, 0, 115},
      {{{4001, 192}, {4002, 100}, {4003, 64}}, -2, 192}, {{{4001, 192}, {4002, 100}, {4003, 64}}, 0, 64},
  };
  for (const Case& c : cases) {
    LevelDriver driver{zeftest::kSwitchItems, 0, c.pairs};
    zeftest::StartDriver(driver);
    driver.brightness.SetLong(0, c.preset);
    EXPECT_EQ(driver.brightness.GetLong(0), c.level) << c.preset;
    EXPECT_EQ(driver.brightnessManual.GetLong(0), c.level) << c.preset;
  }
}

// The bottom of the range tells whether automatic is offered: -3 for brightness and 0 for
// contrast. With manual alone they start at -2, the first preset, and at 1. The brightness default
// is the level of preset -1, so key 4002 at 50 moves it to 50, while an automatic default replaces
// it with the automatic value.
TEST_F(BrightnessContrastTagsTest, TheChoicesFollowWhatTheAutomaticSwitchesOffer) {
  struct Case {
    const char* what;
    std::span<const SDKLongC> switches;
    long switchDefault;
    std::vector<SDKDefPair> pairs;
    RangeShape brightness, contrast;
  } cases[] = {
      {"automatic may be chosen", zeftest::kSwitchItems, 0, {}, {-3, 255, 128}, {0, 255, 128}},
      {"automatic by default", zeftest::kSwitchItems, 1, {}, {-3, 255, -3}, {0, 255, 0}},
      {"manual only", kManualOnly, 0, {}, {-2, 255, 128}, {1, 255, 128}},
      {"the table's maxima", zeftest::kSwitchItems, 0, {{4000, 100}, {4002, 50}, {4100, 256}}, {-3, 100, 50},
       {0, 256, 128}},
  };
  for (const Case& c : cases) {
    LevelDriver driver{c.switches, c.switchDefault, c.pairs};
    zeftest::StartDriver(driver);
    EXPECT_EQ(ShapeOf(driver.brightness), c.brightness) << c.what;
    EXPECT_EQ(ShapeOf(driver.contrast), c.contrast) << c.what;
    // The defaults the start gave.
    EXPECT_EQ(driver.brightness.GetLong(0), c.brightness.defaultValue) << c.what;
    EXPECT_EQ(driver.contrast.GetLong(0), c.contrast.defaultValue) << c.what;
  }
  // Automatic as the only setting.
  LevelDriver automatic{kAutoOnly, 1};
  zeftest::StartDriver(automatic);
  // With nothing manual on offer, the choice shrinks to the one automatic value instead of a
  // range.
  EXPECT_EQ(LongItems(automatic.brightness), (std::vector<long>{SDK_BRIGHTNESS_AUTO}));
  EXPECT_EQ(LongItems(automatic.contrast), (std::vector<long>{SDK_CONTRAST_AUTO}));
}

// Values allowed or excluded on the one number also bind the manual level beneath it. Once just
// 100 and 200 are allowed, the default 128 is no longer on offer and the first allowed value, 100,
// takes its place. Excluding 1 from contrast moves the first level to 2.
TEST_F(BrightnessContrastTagsTest, TheManualLevelsAreNarrowedByTheViewsLists) {
  LevelDriver driver{zeftest::kSwitchItems, 0};
  zeftest::StartDriver(driver);
  EXPECT_EQ(ShapeOf(driver.brightnessManual), (RangeShape{1, 255, 128}));
  driver.brightness.AddAllowedValue(SDKRatC(100));
  driver.brightness.AddAllowedValue(SDKRatC(200));
  EXPECT_EQ(LongItems(driver.brightnessManual), (std::vector<long>{100, 200}));
  EXPECT_EQ(driver.brightnessManual.GetDefaultLong(0), 100);
  driver.contrast.AddExcludedValue(SDKRatC(1));
  EXPECT_EQ(driver.contrastManual.FreshChoice()->GetLong(SDK_ITEM_FIRST), 2);
}

TEST_F(BrightnessContrastTagsTest, AutomaticReadsAsAuto) {
  // Low maxima keep the lists short enough to write out in full.
  LevelDriver driver{zeftest::kSwitchItems, 0, {{4000, 3}, {4100, 2}}};
  zeftest::StartDriver(driver);
  // Only the automatic value gets a word; the presets show as numbers. 0 is therefore a number for
  // brightness, but Auto for contrast.
  EXPECT_EQ(ChoiceTexts(driver.brightness), (std::vector<std::string>{"Auto", "-2", "-1", "0", "1", "2", "3"}));
  EXPECT_EQ(ChoiceTexts(driver.contrast), (std::vector<std::string>{"Auto", "1", "2"}));
  driver.brightness.SetLong(0, SDK_BRIGHTNESS_AUTO);
  EXPECT_STREQ(driver.brightness.GetValueText(0, 0), "Auto");
  driver.brightness.SetLong(0, 2);
  EXPECT_STREQ(driver.brightness.GetValueText(0, 0), "2");
  driver.contrast.SetLong(0, SDK_CONTRAST_AUTO);
  EXPECT_STREQ(driver.contrast.GetValueText(0, 0), "Auto");
}

}  // namespace
