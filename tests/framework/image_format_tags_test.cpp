// The image-format settings against capability tables: what samples,
// depths, photometric values, compressions and modes each table, mode mask
// and running dialog offers; the mode code written to and read from its
// components with its texts; and what the scan side reads instead, the
// format the scanner must deliver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checked_tags.h"
#include "settings_driver.h"
#include "support/temp_root.h"

namespace {

using zeftest::ChoiceTexts;
using zeftest::CheckedLong;
using zeftest::LongItems;
using zeftest::SettingsDriver;

constexpr uint32_t kDialogWithoutEditing = 0x02;
constexpr long kPaletteFrom4BitColour = SDK_MODE_PALETTE_FROM_COLOUR;
constexpr long kOptimised = SDK_MODE_PALETTE_TWO_SAMPLES;

// A driver that also has the optional settings the rules read: the mode
// mask, the palette kind and source, and the image-processing switch.
class FormatDriver : public SettingsDriver {
 public:
  using SettingsDriver::SettingsDriver;
  CheckedLong modeMask{*this, {5371, "ModeMask", {}}};
  CheckedLong paletteKind{*this, {4159, "PaletteKind", {}}};
  CheckedLong paletteSource{*this, {5412, "PaletteSource", {}}};
  CheckedLong filterEnabled{*this, {5409, "FilterEnabled", {}}};
};

// Black and white, 2-, 4- and 8-bit gray, 4- and 8-bit colour and their
// palettes.
const std::vector<SDKDefPair> kFullTable = {
    {1000, 1}, {1100, 1}, {1105, 0x8A}, {1200, 1}, {1205, 0x88}, {13300, 1},
};

class ImageFormatTagsTest : public zeftest::RootTest {};

TEST_F(ImageFormatTagsTest, SamplesFollowTheTableTheMaskAndTheDialog) {
  const uint32_t gray = 0x8B;        // bitonal and 2-, 4-, 8-bit gray
  const uint32_t colour = 0x88u << 16;  // 4- and 8-bit colour
  struct Case {
    const char* what;
    std::vector<SDKDefPair> table;
    long mask;
    std::optional<uint32_t> dialog;
    std::vector<long> offered;
  } cases[] = {
      {"gray and colour", kFullTable, 0, std::nullopt, {1, 3}},
      {"a mask of modes the scanner lacks", kFullTable, 1 << 4, std::nullopt, {1, 3}},
      {"colour masked", kFullTable, static_cast<long>(colour), std::nullopt, {1}},
      {"gray and palettes masked", kFullTable, static_cast<long>(gray | 0xC0000000u), std::nullopt, {3}},
      {"everything masked", kFullTable, -1, std::nullopt, {1}},
      {"a dialog for bitonal only", kFullTable, 0, 0x01, {1}},
      {"a basic dialog keeps colour", kFullTable, 0, 0x10, {1, 3}},
      {"a basic dialog without colour", {{1100, 1}, {1105, 0x80}}, 0, 0x10, {1}},
  };
  for (const Case& c : cases) {
    FormatDriver driver{c.table};
    zeftest::StartDriver(driver);
    driver.modeMask.SetLong(0, c.mask);
    driver.SetRunningDialogFlags(c.dialog);
    EXPECT_EQ(LongItems(driver.samples), c.offered) << c.what;
  }
}

TEST_F(ImageFormatTagsTest, DepthsFollowTheSamplesTheMaskAndTheDialog) {
  struct Case {
    const char* what;
    long samples;
    long mask;
    std::optional<uint32_t> dialog;
    std::vector<long> offered;
  } cases[] = {
      {"one sample", 1, 0, std::nullopt, {1, 2, 4, 8}},
      {"three samples", 3, 0, std::nullopt, {4, 8}},
      {"basic depths", 1, 0, 0x10, {1, 4, 8}},
      {"basic colour depths", 3, 0, 0x10, {8}},
      {"bitonal dialog", 3, 0, 0x01, {1}},
      {"2- and 4-bit gray masked", 1, 0x0A, std::nullopt, {1, 8}},
      // The 8-bit palettes stay, and are stored in 8 bits.
      {"8-bit gray masked", 1, 0x80, std::nullopt, {1, 2, 4, 8}},
      {"8-bit colour masked", 3, 0x80 << 16, std::nullopt, {4}},
      // With all colour masked the samples read 1 again.
      {"all colour masked", 3, 0x88 << 16, std::nullopt, {1, 2, 4, 8}},
  };
  for (const Case& c : cases) {
    FormatDriver driver{kFullTable};
    zeftest::StartDriver(driver);
    driver.samples.SetLong(0, c.samples);
    driver.modeMask.SetLong(0, c.mask);
    driver.SetRunningDialogFlags(c.dialog);
    EXPECT_EQ(LongItems(driver.bits), c.offered) << c.what;
  }
}

TEST_F(ImageFormatTagsTest, PhotometricFollowsTheFormatAndTheCompression) {
  // Bitonal with JBIG, gray with JPEG and JBIG, colour; 4- and 8-bit colour
  // make palettes.
  const std::vector<SDKDefPair> table = {{1000, 1}, {1004, 0x21}, {1100, 1}, {1105, 0x8A}, {1104, 0x61},
                                         {1200, 1}, {1205, 0x88}, {13300, 1}};
  struct Case {
    const char* what;
    long samples, bits, compression;
    long mask;
    std::vector<long> offered;
  } cases[] = {
      {"colour", 3, 8, 1, 0, {2}},
      {"black and white", 1, 1, 1, 0, {0}},
      {"JBIG black and white", 1, 1, 34661, 0, {1}},
      {"JPEG gray", 1, 8, 6, 0, {1}},
      {"uncompressed 8-bit gray may be a palette", 1, 8, 1, 0, {0, 3}},
      {"4-bit gray has no palette without 1-bit colour", 1, 4, 1, 0, {0}},
      {"2-bit gray", 1, 2, 1, 0, {0}},
  };
  for (const Case& c : cases) {
    FormatDriver driver{table};
    zeftest::StartDriver(driver);
    driver.samples.SetLong(0, c.samples);
    driver.bits.SetLong(0, c.bits);
    driver.compression.SetLong(0, c.compression);
    ASSERT_EQ(driver.compression.GetLong(0), c.compression) << c.what;
    EXPECT_EQ(LongItems(driver.photometric), c.offered) << c.what;
  }
  // Under a mask the dialogs cannot edit palettes: what the mask leaves is
  // listed, JPEG gray's black-is-zero included.
  FormatDriver masked{table};
  zeftest::StartDriver(masked);
  masked.samples.SetLong(0, 1);
  masked.bits.SetLong(0, 8);
  masked.modeMask.SetLong(0, 0x80 << 16);
  EXPECT_EQ(LongItems(masked.photometric), (std::vector<long>{0, 1, 3}));
  masked.modeMask.SetLong(0, static_cast<long>(0x80u << 16 | 0xC0000000u));
  EXPECT_EQ(LongItems(masked.photometric), (std::vector<long>{0, 1}));
}

TEST_F(ImageFormatTagsTest, CompressionsFollowTheFormatTheTurnAndImageProcessing) {
  struct Case {
    const char* what;
    std::vector<SDKDefPair> table;
    long samples, bits;
    std::vector<long> offered;
  } cases[] = {
      {"8-bit gray leaves out JBIG", {{1100, 1}, {1105, 0x80}, {1104, 0x61}}, 1, 8, {1, 6}},
      {"2-bit gray has only JBIG", {{1100, 1}, {1105, 0x82}, {1104, 0x21}}, 1, 2, {34661}},
      {"4-bit gray with JPEG elsewhere leaves out JPEG", {{1100, 1}, {1105, 0x88}, {1104, 0x41}, {1204, 0x41},
       {1200, 1}, {1205, 0x80}}, 1, 4, {1}},
      {"black and white", {{1000, 1}, {1004, 0x0F}}, 1, 1, {1, 3, 4}},
      {"colour", {{1200, 1}, {1205, 0x80}, {1204, 0x51}}, 3, 8, {1, 5, 6}},
      {"4-bit colour leaves out JPEG", {{1200, 1}, {1205, 0x88}, {1204, 0x41}}, 3, 4, {1}},
  };
  for (const Case& c : cases) {
    FormatDriver driver{c.table};
    zeftest::StartDriver(driver);
    driver.samples.SetLong(0, c.samples);
    driver.bits.SetLong(0, c.bits);
    EXPECT_EQ(LongItems(driver.compression), c.offered) << c.what;
  }

  // An image the kit turns after scanning is uncompressed, or G4 for black
  // and white; image processing wants it uncompressed.
  FormatDriver turned{{{1000, 1}, {1004, 0x0F}, {13000, 1}, {13001, 1}}};
  zeftest::StartDriver(turned);
  turned.samples.SetLong(0, 1);
  turned.bits.SetLong(0, 1);
  turned.dataOrientation.SetLong(0, 2);
  ASSERT_EQ(turned.GetTotalOrientation(), 2);
  EXPECT_EQ(LongItems(turned.compression), (std::vector<long>{1, 4}));
  turned.filterEnabled.SetLong(0, 1);
  EXPECT_EQ(LongItems(turned.compression), (std::vector<long>{1}));
}

TEST_F(ImageFormatTagsTest, ModesAreListedForEachDialogAndMask) {
  const std::vector<long> all = {0x101, 0x102, 0x104, 0x108, 0x304, 0x308, kPaletteFrom4BitColour};
  struct Case {
    const char* what;
    long mask;
    std::optional<uint32_t> dialog;
    std::vector<long> offered;
  } cases[] = {
      {"no dialog", 0, std::nullopt, all},
      {"an editing dialog", 0, 0x40, all},
      {"a bitonal dialog", 0, 0x01, {0x101}},
      {"a basic dialog", 0, 0x10, {0x101, 0x104, 0x108, 0x308, kPaletteFrom4BitColour}},
      {"a dialog that does not edit palettes", 0, kDialogWithoutEditing, {0x101, 0x102, 0x104, 0x108, 0x304, 0x308}},
      {"gray masked", 0x8E, std::nullopt, {0x101, 0x304, 0x308, kPaletteFrom4BitColour}},
      {"gray and palettes masked", static_cast<long>(0x8Eu | 0xC0000000u), std::nullopt, {0x101, 0x304, 0x308}},
      {"everything masked", -1, std::nullopt, {0x101}},
  };
  for (const Case& c : cases) {
    FormatDriver driver{kFullTable};
    zeftest::StartDriver(driver);
    driver.modeMask.SetLong(0, c.mask);
    driver.SetRunningDialogFlags(c.dialog);
    EXPECT_EQ(LongItems(driver.mode), c.offered) << c.what;
  }
}

TEST_F(ImageFormatTagsTest, ModeTextsNameEachFormat) {
  FormatDriver driver{{{1000, 1}, {1100, 1}, {1105, 0x88}, {1200, 1}, {1205, 0x88}, {13300, 3}}};
  zeftest::StartDriver(driver);
  EXPECT_EQ(ChoiceTexts(driver.mode),
            (std::vector<std::string>{"Black and White", "16-level Gray", "256-level Gray", "12-bit Color",
                                      "24-bit Color", "12-Bit Color -> 8-Bit Palette",
                                      "256-Color Optimized Palette"}));
}

TEST_F(ImageFormatTagsTest, AModeWritesItsComponentsAndReadsBackWhatTheyAccepted) {
  struct Case {
    const char* what;
    std::vector<SDKDefPair> table;
    long written;
    long samples, bits, photometric, paletteSource, paletteKind;
    long readBack;
  } cases[] = {
      {"colour", kFullTable, 0x308, 3, 8, 2, 0, 0, 0x308},
      {"gray", kFullTable, 0x104, 1, 4, 0, 0, 0, 0x104},
      {"a fixed palette", kFullTable, kPaletteFrom4BitColour, 1, 8, 3, 12, 3, kPaletteFrom4BitColour},
      {"an optimised palette", {{1200, 1}, {1205, 0x88}, {1100, 1}, {1105, 0x80}, {13300, 3}}, kOptimised, 1, 8, 3,
       0, 2, kOptimised},
      // A gray scanner keeps one sample: the mode reads as the gray it got.
      {"colour on a gray scanner", {{1100, 1}, {1105, 0x80}}, 0x308, 1, 8, 0, 0, 0, 0x108},
  };
  for (const Case& c : cases) {
    FormatDriver driver{c.table};
    zeftest::StartDriver(driver);
    driver.mode.SetLong(0, c.written);
    EXPECT_EQ(driver.samples.GetLong(0), c.samples) << c.what;
    EXPECT_EQ(driver.bits.GetLong(0), c.bits) << c.what;
    EXPECT_EQ(driver.photometric.GetLong(0), c.photometric) << c.what;
    EXPECT_EQ(driver.paletteSource.GetLong(0), c.paletteSource) << c.what;
    EXPECT_EQ(driver.paletteKind.GetLong(0), c.paletteKind) << c.what;
    EXPECT_EQ(driver.mode.GetLong(0), c.readBack) << c.what;
  }
}

TEST_F(ImageFormatTagsTest, TheModeChoiceKeepsWhatTheComponentsNarrowingsAllow) {
  FormatDriver driver{kFullTable};
  zeftest::StartDriver(driver);
  driver.bits.AddAllowedValue(SDKRatC(8));
  EXPECT_EQ(LongItems(driver.mode), (std::vector<long>{0x108, 0x308, kPaletteFrom4BitColour}));
  // No code has three samples of one bit: the first code stands alone.
  driver.bits.ClearAllowedValues();
  driver.bits.AddAllowedValue(SDKRatC(1));
  driver.samples.AddAllowedValue(SDKRatC(3));
  EXPECT_EQ(LongItems(driver.mode), (std::vector<long>{0x101}));
  // The palette kinds are narrowed by the photometric setting's lists.
  driver.bits.ClearAllowedValues();
  driver.samples.ClearAllowedValues();
  driver.photometric.AddExcludedValue(SDKRatC(3));
  EXPECT_EQ(LongItems(driver.mode), (std::vector<long>{0x101, 0x102, 0x104, 0x108, 0x304, 0x308}));
}

TEST_F(ImageFormatTagsTest, TheScanSideReadsTheFormatTheScannerDelivers) {
  struct Case {
    const char* what;
    std::vector<SDKDefPair> table;
    long mode;
    long samples, bits, photometric;
  } cases[] = {
      // The photometric values the table gives each kind.
      {"colour", {{1200, 1}, {1205, 0x80}, {1203, 7}}, 0x308, 3, 8, 7},
      {"black and white", {{1000, 1}, {1003, 5}}, 0x101, 1, 1, 5},
      // A fixed palette is scanned in the colour it is made from.
      {"a palette from 4-bit colour", kFullTable, kPaletteFrom4BitColour, 3, 4, 1},
      // An optimised palette has no source depth: it is made from 8-bit colour.
      {"an optimised palette", {{1200, 1}, {1205, 0x88}, {1100, 1}, {1105, 0x80}, {13300, 3}}, kOptimised, 3, 8, 1},
      {"4-bit gray made from 8-bit gray", {{1100, 1}, {1105, 0x80}, {13500, 1}, {1103, 9}}, 0x104, 1, 8, 9},
  };
  for (const Case& c : cases) {
    FormatDriver driver{c.table};
    zeftest::StartDriver(driver);
    driver.mode.SetLong(0, c.mode);
    driver.ReadAsScanSide(true);
    const std::vector<long> scanned{driver.samples.GetLong(0), driver.bits.GetLong(0), driver.photometric.GetLong(0)};
    driver.ReadAsScanSide(false);
    EXPECT_EQ(scanned, (std::vector<long>{c.samples, c.bits, c.photometric})) << c.what;
    // The host still reads the format it asked for.
    EXPECT_EQ(driver.mode.GetLong(0), c.mode) << c.what;
  }

  // Without a palette-source setting the palette's 8 bits are scanned as
  // 24-bit colour.
  SettingsDriver plain{kFullTable};
  zeftest::StartDriver(plain);
  plain.mode.SetLong(0, kPaletteFrom4BitColour);
  ASSERT_EQ(plain.photometric.GetLong(0), SDK_PHOTOMETRIC_PALETTE);
  plain.ReadAsScanSide(true);
  EXPECT_EQ(plain.samples.GetLong(0), 3);
  EXPECT_EQ(plain.bits.GetLong(0), 8);
  plain.ReadAsScanSide(false);
}

TEST_F(ImageFormatTagsTest, TheScannerDeliversUncompressedWhatIsTurnedOrProcessed) {
  struct Case {
    const char* what;
    long dataOrientation;
    long filter;
    long compression;
    long scanned;
  } cases[] = {
      {"as asked", 1, 0, 3, 3},
      {"turned black and white in G4", 2, 0, 1, 4},
      {"processed black and white uncompressed", 1, 1, 3, 1},
  };
  for (const Case& c : cases) {
    FormatDriver driver{{{1000, 1}, {1004, 0x0F}, {13000, 1}, {13001, 1}}};
    zeftest::StartDriver(driver);
    driver.compression.SetLong(0, c.compression);
    driver.dataOrientation.SetLong(0, c.dataOrientation);
    driver.filterEnabled.SetLong(0, c.filter);
    driver.ReadAsScanSide(true);
    const long scanned = driver.compression.GetLong(0);
    driver.ReadAsScanSide(false);
    EXPECT_EQ(scanned, c.scanned) << c.what;
  }
}

TEST_F(ImageFormatTagsTest, PlanesFillOrderAndDitherFollowTheFormat) {
  FormatDriver driver{{{1000, 1},
                       {1200, 1},
                       {1205, 0x80},
                       {1206, 2},
                       {3301, 2},
                       SDKDefText(1050, "Halftone"),
                       SDKDefText(1051, "Diffusion")}};
  zeftest::StartDriver(driver);
  driver.mode.SetLong(0, 0x308);
  EXPECT_EQ(driver.planar.GetLong(0), 1);
  EXPECT_STREQ(driver.dither.GetAscii(), "None");
  driver.ReadAsScanSide(true);
  // The scanner cannot interleave its colours: it delivers them line by line.
  EXPECT_EQ(driver.planar.GetLong(0), SDK_PLANAR_LINE_BY_LINE);
  EXPECT_EQ(driver.fillOrder.GetLong(0), 2);
  driver.ReadAsScanSide(false);
  EXPECT_EQ(driver.fillOrder.GetLong(0), 1);

  driver.mode.SetLong(0, SDK_MODE_BLACK_AND_WHITE);
  EXPECT_EQ(ChoiceTexts(driver.dither), (std::vector<std::string>{"Halftone", "Diffusion"}));
  EXPECT_STREQ(driver.dither.GetAscii(), "Halftone");
  // Gray and black and white have no planes.
  EXPECT_EQ(LongItems(driver.planar), (std::vector<long>{1}));
  EXPECT_FALSE(driver.planar.IsEnabled());

  SettingsDriver noDither{{{1000, 1}}};
  zeftest::StartDriver(noDither);
  EXPECT_EQ(ChoiceTexts(noDither.dither), (std::vector<std::string>{"None"}));
}

}  // namespace
