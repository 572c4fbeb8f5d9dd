// What the scanner's sources let the driver offer: the scan types and
// their names by feeder and duplex, the pages that fit the source, and the
// source's resolutions; a value the source cannot take reads narrowed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/scripted_start.h"
#include "support/temp_root.h"
#include "win32/clock.h"

namespace {

using zeftest::ListOf;
using zeftest::ScriptedStart;

// Starts a driver for given INFO and CAPA texts and checks what its settings then offer and how
// they read back a value they do not offer. Each ScriptedStart runs a whole driver start in its
// constructor, so the replies must be complete before it is made. The page and resolution tests
// choose the scan type first, because the choices they then create follow the current source. This
// CAPA text serves the tests that do not vary the resolution range.
const std::string kColours = "#COLLISTC024M008M001#FMTLISTRAW JPG #RSMRANGi0000050i0001200";

class SourceRulesTest : public zeftest::RootTest {
 protected:
  // Outlives the drivers, which are locals of the tests, so their start and their end both run on
  // virtual time.
  zefwin::ScopedVirtualClock clock_{1000};
};

TEST_F(SourceRulesTest, ScanTypesFollowTheFeederAndDuplexAndReadAsTheirNames) {
  // Without any ADF entry there is no feeder, and both Automatic and Feeder drop out of the scan
  // types along with Duplex.
  const std::string flatbedOnly = "#PRDh010KR-4400         #FB AREAi0000850i0001170#FB RESOi0001200";
  struct Case {
    const char* what;
    std::string info;
    std::string capa;
    std::vector<long> types;
    std::vector<std::string> names;
    uint16_t windowNumber;
  } cases[] = {
      {"a flatbed alone", flatbedOnly, kColours, {2}, {"Flatbed"}, 0},
      {"a simplex feeder", zeftest::kFeederAndFlatbedInfo, kColours, {0, 2, 3}, {"Automatic", "Flatbed", "Feeder"}, 0},
      {"a duplex feeder",
       zeftest::kFeederAndFlatbedInfo,
       "#ADFDPLX" + kColours,
       {0, 2, 3, 4},
       {"Automatic", "Flatbed", "Feeder", "Duplex"},
       1690},
  };
  for (const Case& c : cases) {
    // Made anew for each case: its destructor ends the driver and puts the capability table back,
    // so that one case's replies do not colour the next.
    ScriptedStart d(c.info, c.capa);
    EXPECT_EQ(ListOf(d.ScanType), c.types) << c.what;
    std::vector<std::string> names;
    for (long k = 0; k < static_cast<long>(c.types.size()); ++k) names.emplace_back(d.ScanType.GetChoiceText(k, 0));
    EXPECT_EQ(names, c.names) << c.what;
    // Windows of both sides come with duplex.
    EXPECT_EQ(d.Window.GetNumber(), c.windowNumber) << c.what;
    // Duplex is taken only where it is offered.
    d.ScanType.SetLong(0, 4);
    const long reads = d.ScanType.GetLong(0);
    // The expected types are in ascending order, so the last one tells whether duplex is offered.
    // Where it is not, the test only asks that the setting reads as something other than 4.
    EXPECT_EQ(reads == 4, c.types.back() == 4) << c.what << " reads " << reads;
  }
}

TEST_F(SourceRulesTest, PagesThatDoNotFitTheSourceAreNotOfferedAndReadAsTheDefault) {
  // A feeder of 8.5 x 11.7 inches and a flatbed of 8.5 x 11.
  const std::string info =
      "#PRDh010KR-2400         #ADFTYPEFEED#ADFAREAi0000850i0001170#ADFAMINi0000197i0000291"
      "#ADFAMAXi0000850i0001170#ADFRESOi0000300#FB AREAi0000850i0001100#FB RESOi0000300";
  ScriptedStart d(info, kColours, KRV_MODEL_2400);
  struct Case {
    long scanType;
    const char* page;
    // Both sides of a page must fit the source. A4 is 11.69 inches long, which is within the
    // feeder's 11.70 but over the flatbed's 11.00; legal, at 14, is too long for the feeder.
    bool offered;
  } cases[] = {
      {3, "Legal - 8.5 x 14 in", false},
      // The page as wide as the source is offered.
      {3, "A4 - 210 x 297 mm", true},
      {3, "Letter - 8.5 x 11 in", true},
      {2, "A4 - 210 x 297 mm", false},
      {2, "Letter - 8.5 x 11 in", true},
  };
  for (const Case& c : cases) {
    d.ScanType.SetLong(0, c.scanType);
    ASSERT_EQ(d.ScanType.GetLong(0), c.scanType);
    // Created after the scan type is set, since the same page can be listed for the feeder and
    // missing for the flatbed.
    const std::unique_ptr<SDKChoiceBaseC> choice = d.PageSize.CreateChoice();
    bool listed = false;
    for (long k = 0; k < choice->GetCount(); ++k) listed = listed || std::string(choice->GetText(k)) == c.page;
    EXPECT_EQ(listed, c.offered) << c.page << " on " << c.scanType;
    d.PageSize.SetAscii(c.page);
    // Setting a page that is not offered raises nothing; it shows only in the reading, which gives
    // Letter, a page that fits both sources.
    EXPECT_STREQ(d.PageSize.GetAscii(), c.offered ? c.page : "Letter - 8.5 x 11 in") << c.page << " on " << c.scanType;
  }
}

TEST_F(SourceRulesTest, TheResolutionRangeIsTheSourcesAndAHigherOneReadsAsItsMaximum) {
  struct Case {
    const char* what;
    std::string info;
    std::string range;
    long scanType;
    // The minimum is never below 50, so a scanner's 10 becomes 50. A feeder of 600 cuts a range up
    // to 1200 down to 600, but with a feeder of 200 the range still ends at 600 and only the
    // default comes down, from 300 to 200.
    long minimum, maximum, defaultValue;
  } cases[] = {
      {"the feeder stops at 600", zeftest::kFeederAndFlatbedInfo, "#RSMRANGi0000050i0001200", 3, 50, 600, 300},
      {"the flatbed at 1200", zeftest::kFeederAndFlatbedInfo, "#RSMRANGi0000050i0001200", 2, 50, 1200, 300},
      {"the scanner's own range", zeftest::kFeederAndFlatbedInfo, "#RSMRANGi0000100i0000300", 2, 100, 300, 300},
      {"not below 50", zeftest::kFeederAndFlatbedInfo, "#RSMRANGi0000010i0000300", 3, 50, 300, 300},
      {"the default at most the source's",
       "#PRDh010KR-4400         #ADFTYPEFEED#ADFAMAXi0000850i0001400#ADFRESOi0000200",
       "#RSMRANGi0000050i0000600", 3, 50, 600, 200},
  };
  for (const Case& c : cases) {
    // The range differs by case, so the CAPA text is put together here; kColours already carries a
    // range of its own.
    ScriptedStart d(c.info, "#COLLISTM008M001" + c.range);
    d.ScanType.SetLong(0, c.scanType);
    ASSERT_EQ(d.ScanType.GetLong(0), c.scanType) << c.what;
    const std::unique_ptr<SDKChoiceBaseC> choice = d.XResolution.CreateChoice();
    ASSERT_TRUE(choice->IsRange()) << c.what;
    EXPECT_EQ(choice->GetRat(SDK_ITEM_FIRST), SDKRatC(c.minimum)) << c.what;
    EXPECT_EQ(choice->GetRat(SDK_ITEM_LAST), SDKRatC(c.maximum)) << c.what;
    EXPECT_EQ(choice->GetDefaultRat(0), SDKRatC(c.defaultValue)) << c.what;
    // 2400 lies above the maximum of every case, so the reading must come back as that maximum,
    // 600 in the first case.
    d.XResolution.SetRat(0, 2400, 1);
    EXPECT_EQ(d.XResolution.GetRat(), SDKRatC(c.maximum)) << c.what;
  }
}

}  // namespace
