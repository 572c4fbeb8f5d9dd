// The driver's option, filter, dialog and profile settings that take the
// kit's behaviour: each keeps its catalogue row's number, type and
// persistence, the filters are offered for bitonal output only, and their
// configuration shows the filters alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/started_driver.h"
#include "support/temp_root.h"

namespace {

// Checks how a started driver's settings depend on one another. OptionDriver starts itself in its
// constructor, so the fixture's driver is ready before a test body runs. One test compares the
// settings with the rows of krv400catalogue; the others change BitsPerSample or Window and look at
// what that does to the filter settings and the notice.
class OptionDriver : public zeftest::StartedDriver {
 public:
  OptionDriver() { Start(); }
};

class KitOptionSettingsTest : public zeftest::RootTest {
 protected:
  OptionDriver driver_;
};

TEST_F(KitOptionSettingsTest, EachKeepsItsRowsNumberTypeAndPersistence) {
  struct Case {
    // A reference, not a copy, so that the lookup by name below can be checked against the address
    // of the driver's own tag.
    SDKTagBaseC& tag;
    uint32_t type;
  } cases[] = {
      {driver_.ProfileNewName, SDK_TYPE_ASCII},
      {driver_.ProfileNewDescription, SDK_TYPE_ASCII},
      {driver_.ProfileNameSelect, SDK_TYPE_ASCII},
      {driver_.ProfileReadOnlyName, SDK_TYPE_ASCII},
      {driver_.ProfileDialogUpdate, SDK_TYPE_LONG},
      {driver_.ProfileNameSelectUpdate, SDK_TYPE_LONG},
      {driver_.ProfileUnprotectedEnabler, SDK_TYPE_LONG},
      {driver_.MoreSettings, SDK_TYPE_LONG},
      {driver_.ExtendedDialog, SDK_TYPE_LONG},
      {driver_.YieldProc, SDK_TYPE_LONG},
      {driver_.NopageTimeout, SDK_TYPE_LONG},
      {driver_.FilterEnabled, SDK_TYPE_LONG},
      {driver_.FilterParameters, SDK_TYPE_ASCII},
      {driver_.FilterConfigureDlg, SDK_TYPE_LONG},
      {driver_.CopyrightInfo, SDK_TYPE_ASCII},
  };
  for (const Case& c : cases) {
    const std::string name = c.tag.GetName();
    const KRV400TagRowC* row = nullptr;
    for (const KRV400TagRowC& r : krv400catalogue::kRows)
      if (name == r.name) row = &r;
    // Ends the test at a name without a row, since row is dereferenced right after.
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(c.tag.GetNumber(), row->number) << name;
    EXPECT_EQ(c.tag.IsPersistent(), row->persistent) << name;
    EXPECT_EQ(c.tag.GetType(), c.type) << name;
    // The lookup must lead to this very object, not merely to a tag with an equal name.
    EXPECT_EQ(driver_.FindTagByName(name.c_str()), &c.tag) << name;
  }
}

TEST_F(KitOptionSettingsTest, FiltersAreOfferedForBitonalOutputOnly) {
  struct Case {
    const char* what;
    long bits;
    std::vector<long> filterItems;
    bool enabled;
  } cases[] = {
      {"bitonal", 1, {0, 1}, true},
      {"gray", 8, {0}, false},
  };
  for (const Case& c : cases) {
    driver_.BitsPerSample.SetLong(0, c.bits);
    for (SDKTagBaseC* tag : std::vector<SDKTagBaseC*>{&driver_.FilterEnabled, &driver_.FilterConfigureDlg}) {
      EXPECT_EQ(tag->IsEnabled(), c.enabled) << c.what << " " << tag->GetName();
      std::vector<long> items;
      // The choice is fetched again in each pass because its items follow BitsPerSample: 0 and 1
      // at 1 bit, 0 alone at 8 bits.
      const std::unique_ptr<SDKChoiceBaseC> choice = tag->FreshChoice();
      for (long k = 0; k < choice->GetCount(); ++k) items.push_back(choice->GetLong(k));
      EXPECT_EQ(items, c.filterItems) << c.what << " " << tag->GetName();
    }
  }
  // A set-up stays as it was while the filters are not offered; they read 0.
  driver_.FilterParameters.SetAscii(std::string(60, 'f').c_str());
  // The loop left the output at 8 bits, where 1 is not among the items, so it goes back to bitonal
  // before the filter is switched on. The stored 1 then reads as 0 at 8 bits and as 1 again at 1
  // bit.
  driver_.BitsPerSample.SetLong(0, 1);
  driver_.FilterEnabled.SetLong(0, 1);
  driver_.BitsPerSample.SetLong(0, 8);
  EXPECT_EQ(driver_.FilterEnabled.GetLong(0), 0);
  driver_.BitsPerSample.SetLong(0, 1);
  EXPECT_EQ(driver_.FilterEnabled.GetLong(0), 1);
}

TEST_F(KitOptionSettingsTest, TheConfigurationShowsTheFiltersAloneAndTheNoticeStaysWritable) {
  EXPECT_TRUE(driver_.FilterConfigureDlg.IsConfigurationMode());
  driver_.Window.SetLong(0, 1);
  // If the window did not really change to 1, the read-only checks below would say nothing, so the
  // test stops here.
  ASSERT_EQ(driver_.Window.GetLong(0), 1);
  EXPECT_TRUE(driver_.FilterParameters.IsReadOnly()) << "a setting of both sides, while one side is edited";
  EXPECT_FALSE(driver_.CopyrightInfo.IsReadOnly());
  driver_.Window.SetLong(0, 0);
}

}  // namespace
