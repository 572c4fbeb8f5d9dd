// The rules of the image tone settings against scanners whose capability
// reply the test gives: which of them the output kind and the gamma switch
// enable, what they read while disabled, and the ranges and lists the
// scanner's reply gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/scripted_start.h"
#include "maker_libraries.h"
#include "support/temp_root.h"
#include "win32/clock.h"

namespace {

using zeftest::ListOf;
using zeftest::RangeC;
using zeftest::RangeOf;
using zeftest::ScriptedStart;

// Starts a scripted driver from a capability reply, chooses an output kind, and reads back which
// settings are enabled and what they hold. The reply is joined from blocks that each open with
// '#', so a test leaves out a capability by leaving out its block. The kind is chosen before the
// settings are read, as it decides which are enabled.
const std::string kEveryColour = "#COLLISTC024M008M001R001G001B001R008G008B008#FMTLISTRAW JPG ";
// Entries are four characters wide, so the blank after RED, GRN and BLU belongs to the entry; RAW
// and JPG above are padded the same way.
const std::string kEveryTable = "#GMTLISTMONORED GRN BLU ";

class ToneRulesTest : public zeftest::RootTest {
 protected:
  // Returns a pointer so that a loop can end one driver and start the next with another reply.
  std::unique_ptr<ScriptedStart> Start(const std::string& capa) {
    return std::make_unique<ScriptedStart>(zeftest::kFeederAndFlatbedInfo, capa);
  }
  zefwin::ScopedVirtualClock clock_{1000};
};

// One driver passes through the three kinds in turn, so a row also checks that settings the
// previous kind enabled go off again, as the threshold does on the change to gray.
TEST_F(ToneRulesTest, TheOutputKindEnablesItsSettings) {
  const std::unique_ptr<ScriptedStart> d = Start(kEveryColour + kEveryTable);
  struct Case {
    const char* kind;
    void (ScriptedStart::*choose)();
    bool autoLevels, threshold, jpeg, dropout, unsharp, planar;
  } cases[] = {
      // Black and white without the automatic switch is scanned raw.
      {"black and white", &ScriptedStart::BlackAndWhite, true, true, false, true, false, false},
      {"gray", &ScriptedStart::Gray, false, false, true, true, true, false},
      {"colour", &ScriptedStart::Colour, false, false, true, false, true, true},
  };
  for (const Case& c : cases) {
    ((*d).*c.choose)();
    EXPECT_EQ(d->BrightnessAuto.IsEnabled(), c.autoLevels) << c.kind;
    EXPECT_EQ(d->ContrastAuto.IsEnabled(), c.autoLevels) << c.kind;
    EXPECT_EQ(d->Threshold.IsEnabled(), c.threshold) << c.kind;
    EXPECT_EQ(d->JpegQFactor.IsEnabled(), c.jpeg) << c.kind;
    EXPECT_EQ(d->DropoutColor.IsEnabled(), c.dropout) << c.kind;
    EXPECT_EQ(d->UnsharpMaskCheckbox.IsEnabled(), c.unsharp) << c.kind;
    EXPECT_EQ(d->PlanarConfiguration.IsEnabled(), c.planar) << c.kind;
  }
}

TEST_F(ToneRulesTest, GammaTablesDisableTheLevelsWhichThenRead128) {
  const std::unique_ptr<ScriptedStart> d = Start(kEveryColour + kEveryTable);
  d->Gray();
  SDKTagBaseC* const levels[] = {&d->Brightness, &d->Contrast, &d->BrightnessManual, &d->ContrastManual};
  // 40 differs from the 128 expected later, so that reading cannot be a value left from before.
  // All four are written before any is read, which would show one write disturbing another.
  for (SDKTagBaseC* level : levels) level->SetLong(0, 40);
  for (SDKTagBaseC* level : levels) EXPECT_EQ(level->GetLong(0), 40) << level->GetName();
  d->Gamma.SetLong(0, 1);
  ASSERT_EQ(d->Gamma.GetLong(0), 1);
  for (SDKTagBaseC* level : levels) {
    EXPECT_FALSE(level->IsEnabled()) << level->GetName();
    EXPECT_EQ(level->GetLong(0), 128) << level->GetName();
  }
}

TEST_F(ToneRulesTest, TheAutomaticSwitchTurnsBothLevelsToAutomaticAndTheRawSettingsOff) {
  zeftest::InstallMakerLibrary(maker::kKotrunFile);
  zeftest::InstallMakerLibrary(maker::kKoblaFile);
  const std::unique_ptr<ScriptedStart> d = Start(kEveryColour + kEveryTable);
  d->BlackAndWhite();
  ASSERT_TRUE(d->UIAutoBrightnessContrast.IsEnabled());
  EXPECT_EQ(ListOf(d->ScannerBitsPerPixel), std::vector<long>{1});
  // One write to this switch sets automatic brightness and contrast together and moves the
  // scanner's depth from 1 bit to 8.
  d->UIAutoBrightnessContrast.SetLong(0, 1);
  EXPECT_EQ(d->BrightnessAuto.GetLong(0), 1);
  EXPECT_EQ(d->ContrastAuto.GetLong(0), 1);
  EXPECT_EQ(d->UIAutoBrightnessContrast.GetLong(0), 1);
  for (SDKTagBaseC* off : {static_cast<SDKTagBaseC*>(&d->BrightnessManual), static_cast<SDKTagBaseC*>(&d->ContrastManual),
                           static_cast<SDKTagBaseC*>(&d->Threshold), static_cast<SDKTagBaseC*>(&d->Gamma)})
    EXPECT_FALSE(off->IsEnabled()) << off->GetName();
  // The scanner sends gray, as JPEG, that the driver turns into black and white.
  EXPECT_TRUE(d->JpegQFactor.IsEnabled());
  EXPECT_EQ(ListOf(d->ScannerBitsPerPixel), std::vector<long>{8});
  d->UIAutoBrightnessContrast.SetLong(0, 0);
  EXPECT_EQ(d->BrightnessAuto.GetLong(0), 0);
  EXPECT_TRUE(d->Threshold.IsEnabled());
}

TEST_F(ToneRulesTest, AnInstanceServingARemoteClientHasNoAutomaticSwitch) {
  zeftest::InstallMakerLibrary(maker::kKotrunFile);
  zeftest::InstallMakerLibrary(maker::kKoblaFile);
  const std::unique_ptr<ScriptedStart> d = Start(kEveryColour + kEveryTable);
  d->BlackAndWhite();
  ASSERT_TRUE(d->UIAutoBrightnessContrast.IsEnabled());
  // The switch was enabled just before and network mode is ruled out just after, so serving alone
  // accounts for its going off.
  d->ServeAttach();
  ASSERT_TRUE(d->IsServing());
  ASSERT_FALSE(d->IsNetworkMode());
  EXPECT_FALSE(d->UIAutoBrightnessContrast.IsEnabled());
  d->UIAutoBrightnessContrast.SetLong(0, 1);
  EXPECT_EQ(d->BrightnessAuto.GetLong(0), 0);
}

// The reply and the output kind are those of the two tests above; the libraries left uninstalled
// are the one difference.
TEST_F(ToneRulesTest, TheAutomaticSwitchNeedsTheMakersLibrary) {
  const std::unique_ptr<ScriptedStart> d = Start(kEveryColour + kEveryTable);
  d->BlackAndWhite();
  EXPECT_FALSE(d->UIAutoBrightnessContrast.IsEnabled());
  d->UIAutoBrightnessContrast.SetLong(0, 1);
  EXPECT_EQ(d->BrightnessAuto.GetLong(0), 0);
}

TEST_F(ToneRulesTest, ThresholdAndJpegQualityTakeTheScannersRanges) {
  struct Case {
    std::string ranges;
    RangeC threshold;
    RangeC jpeg;
  } cases[] = {
      // Without ranges: 0 to 255 around 128, and 1 to 100 with 50.
      {"", {0, 255, 128}, {1, 100, 50}},
      // The middle of the scanner's range, and the scanner's JPEG default.
      {"#THRRANGd001d255#JPGRANGd010d090", {1, 255, 127}, {10, 90, 85}},
      {"#THRRANGd010d200#JPGRANGd001d100", {10, 200, 95}, {1, 100, 85}},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<ScriptedStart> d = Start(kEveryColour + c.ranges);
    // Each range is read under a kind that enables its setting, because a disabled one has no
    // range to show: JPEG quality in black and white is a list of just 0.
    d->BlackAndWhite();
    EXPECT_EQ(RangeOf(d->Threshold), c.threshold) << c.ranges;
    d->Gray();
    EXPECT_EQ(RangeOf(d->JpegQFactor), c.jpeg) << c.ranges;
  }
}

// The letter gives the colour and the digits the kind: 001 entries serve black and white, 008
// entries gray. R, G and B become 1, 2 and 3, and 0 is no dropout. M001G001B001M008G008C024
// therefore offers 0, 2 and 3 in black and white, but only 0 and 2 in gray, as it has no B008.
TEST_F(ToneRulesTest, DropoutColoursAreTheScannersFormatsOfTheOutputKind) {
  struct Case {
    const char* colours;
    std::vector<long> bitonal;
    std::vector<long> gray;
  } cases[] = {
      {"M001R001M008C024", {0, 1}, {0}},
      {"M001G001B001M008G008C024", {0, 2, 3}, {0, 2}},
      {"C024M008M001R001G001B001R008G008B008", {0, 1, 2, 3}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<ScriptedStart> d = Start(std::string("#COLLIST") + c.colours + "#FMTLISTRAW JPG ");
    d->BlackAndWhite();
    EXPECT_EQ(ListOf(d->DropoutColor), c.bitonal) << c.colours;
    d->Gray();
    EXPECT_EQ(ListOf(d->DropoutColor), c.gray) << c.colours;
    d->DropoutColor.SetLong(0, 3);
    // The lists ascend, so a last item of 3 means blue is offered; otherwise the written 3 is not
    // taken and 0 is read. Where it is taken, the 0 read under colour below comes from the setting
    // being disabled.
    EXPECT_EQ(d->DropoutColor.GetLong(0), c.gray.back() == 3 ? 3 : 0) << c.colours;
    d->Colour();
    EXPECT_FALSE(d->DropoutColor.IsEnabled()) << c.colours;
    EXPECT_EQ(d->DropoutColor.GetLong(0), 0) << c.colours;
  }
}

TEST_F(ToneRulesTest, DropoutColoursReadAsTheirNames) {
  const std::unique_ptr<ScriptedStart> d = Start(kEveryColour);
  d->BlackAndWhite();
  const char* const names[] = {"None (Scan all colors)", "Red", "Green", "Blue"};
  for (long k = 0; k < 4; ++k) EXPECT_STREQ(d->DropoutColor.GetChoiceText(k, 0), names[k]);
}

// MONO alone enables the gamma switch and the gray download, while the red download also needs
// RED. Without a table, the 1 written to the switch reads back as 0.
TEST_F(ToneRulesTest, GammaNeedsATableAndEachDownloadItsOwn) {
  struct Case {
    std::string tables;
    bool gamma;
    std::vector<long> gray, red;
  } cases[] = {
      {"", false, {0}, {0}},
      {"#GMTLISTMONO", true, {0, 1}, {0}},
      {kEveryTable, true, {0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<ScriptedStart> d = Start(kEveryColour + c.tables);
    d->Gray();
    EXPECT_EQ(d->Gamma.IsEnabled(), c.gamma) << c.tables;
    d->Gamma.SetLong(0, 1);
    EXPECT_EQ(d->Gamma.GetLong(0), c.gamma ? 1 : 0) << c.tables;
    EXPECT_EQ(ListOf(d->GammaGrayDownloadSupported), c.gray) << c.tables;
    EXPECT_EQ(ListOf(d->GammaRedDownloadSupported), c.red) << c.tables;
    EXPECT_EQ(d->GammaGrayDownloadSupported.IsEnabled(), c.gamma) << c.tables;
  }
}

}  // namespace
