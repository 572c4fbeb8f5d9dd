// The capability set-up: a model's section of a fixture capability table
// becomes the exact mode, palette, depth, compression, page-size, dither,
// resolution and scan-type lists and the flags and limits of the driver.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "framework/sdkseltags.h"
#include "include/sdkdef.h"
#include "support/temp_root.h"
#include "test_driver.h"

namespace {

using zeftest::RatTag;

// A driver whose model 151 has the pairs a test gives it; model 150, whose
// section comes first, has other values that must not leak into 151's.
class TableDriver : public zeftest::TestDriver {
 public:
  // Lets a test write its pairs in braces. Empty braces also end up here, as there is no default
  // constructor, and give model 151 an empty section.
  TableDriver(std::initializer_list<SDKDefPair> pairs) : TableDriver(std::vector<SDKDefPair>(pairs)) {}
  explicit TableDriver(const std::vector<SDKDefPair>& pairs) {
    // The decoy section offers gray, feeder flags and a page, so a reader that took the first
    // section, or ran past a section's end, would show up in the lists.
    table_ = {{SDK_DEF_SECTION, 150}, {1100, 1}, {1105, 0xFF}, {11100, 0x4BD}, SDKDefText(3001, "Decoy,1in,1in")};
    table_.push_back({SDK_DEF_SECTION, 151});
    table_.insert(table_.end(), pairs.begin(), pairs.end());
    table_.push_back({SDK_DEF_END, 0});
    SetModelId(151);
  }
  // Points into the vector, which must not grow once the driver has read it; the constructor is
  // the one place that fills it.
  SDKDefPair* GetConfigRecords() override { return table_.data(); }
  bool IsFeederAvailable(long sourceFlags) override {
    // Stands for a driver that turns the feeder down although the table offers one; otherwise the
    // base class decides.
    return refusesFeeder ? false : SDKDriverBaseC::IsFeederAvailable(sourceFlags);
  }
  // Consulted while the capabilities are set up, so a test sets it before InitCapabilities.
  bool refusesFeeder = false;

 private:
  std::vector<SDKDefPair> table_;
};

// Copies the filled part of a list into a vector, so that one comparison covers length, order and
// values.
template <class T, size_t N>
std::vector<T> Items(const SDKCapListC<T, N>& list) {
  return std::vector<T>(list.Items().begin(), list.Items().end());
}

// Reduces each page item to its text and its two packed words, width first and length second, in
// the order of the list.
std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> Pages(const SDKCapabilitiesC& caps) {
  std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> pages;
  for (const SDKAsciiChoiceItemC& item : caps.pageSizeList)
    pages.push_back({item.Text(), {static_cast<uint32_t>(item.first), static_cast<uint32_t>(item.second)}});
  return pages;
}

// Packs expected sizes as the page list stores them. The packing has its own test below, with the
// words written out.
std::pair<uint32_t, uint32_t> Packed(SDKRatC width, SDKRatC length) {
  return {SDKPackRatio(width.numerator, width.denominator), SDKPackRatio(length.numerator, length.denominator)};
}

// A mode is the samples in the high byte and the bits in the low one, so 0x308 is 3 samples of 8
// bits. In the depth keys bit n - 1 stands for n bits: 0x8E gives 2, 3, 4 and 8. Gray brings
// bitonal along even though the table has no bitonal key, while colour alone does not.
TEST(CapabilitySetUpTest, TheModesAndDepthsFollowTheImageKindsOfTheTable) {
  // The mode mask holds one-sample depths from bit 0 and colour depths from bit 16, so 8-bit
  // colour is bit 16 + 7.
  const uint32_t colour8 = 1u << 23;
  // Bits 30 and 31 belong to the palettes. They are set when 2-bit colour is in the table, even if
  // the palette flags leave the palettes out of the mode list.
  const uint32_t palettes = 3u << 30;
  struct Case {
    const char* what;
    std::vector<SDKDefPair> pairs;
    std::vector<long> samples, modes, basicModes, oneSample, threeSamples, basicThreeSamples;
    long paletteModes;
    uint32_t modeMask;
  } cases[] = {
      {"no image kind", {}, {}, {}, {}, {}, {}, {}, 0, 0},
      {"bitonal alone", {{1000, 1}}, {1}, {0x101}, {0x101}, {1}, {}, {}, 0, 1},
      {"gray comes after bitonal",
       {{1100, 1}, {1105, 0x8E}},
       {1},
       {0x101, 0x102, 0x103, 0x104, 0x108},
       {0x101, 0x104, 0x108},
       {1, 2, 3, 4, 8},
       {},
       {},
       0,
       0x8F},
      {"4-bit gray from 8-bit", {{1100, 1}, {1105, 0x80}, {13500, 1}}, {1}, {0x101, 0x104, 0x108},
       {0x101, 0x104, 0x108}, {1, 4, 8}, {}, {}, 0, 0x89},
      {"4-bit gray offered once", {{1100, 1}, {1105, 0x88}, {13500, 1}}, {1}, {0x101, 0x104, 0x108},
       {0x101, 0x104, 0x108}, {1, 4, 8}, {}, {}, 0, 0x89},
      {"colour alone", {{1200, 1}, {1205, 0x80}}, {3}, {0x308}, {0x308}, {}, {8}, {8}, 0, colour8},
      {"2-bit colour is only a palette source",
       {{1200, 1}, {1205, 0x82}, {13300, 1}},
       {3},
       {0x308, SDK_MODE_PALETTE_FROM_2BIT},
       {0x308, SDK_MODE_PALETTE_FROM_2BIT},
       {},
       {8},
       {8},
       1,
       colour8 | palettes},
      {"1-, 4- and 8-bit colour with every palette",
       {{1200, 1}, {1205, 0x89}, {13300, 3}},
       {3},
       {0x301, 0x304, 0x308, SDK_MODE_PALETTE_FROM_1BIT, SDK_MODE_PALETTE_FROM_COLOUR, SDK_MODE_PALETTE_TWO_SAMPLES},
       // The basic dialogs offer the palettes too.
       {0x308, SDK_MODE_PALETTE_FROM_1BIT, SDK_MODE_PALETTE_FROM_COLOUR, SDK_MODE_PALETTE_TWO_SAMPLES},
       {},
       {1, 4, 8},
       {8},
       3,
       (1u << 16) | (1u << 19) | colour8 | (1u << 29) | palettes},
      {"palettes only when the palette flags ask", {{1200, 1}, {1205, 0x82}}, {3}, {0x308}, {0x308}, {}, {8}, {8}, 0,
       colour8 | palettes},
      {"gray and colour",
       {{1100, 1}, {1105, 0x80}, {1200, 1}, {1205, 0x80}},
       {1, 3},
       {0x101, 0x108, 0x308},
       {0x101, 0x108, 0x308},
       {1, 8},
       {8},
       {8},
       0,
       0x81 | colour8},
  };
  for (const Case& c : cases) {
    TableDriver driver{c.pairs};
    // Run without starting the driver: the lists depend on the table alone, so no temporary root
    // is needed.
    driver.InitCapabilities();
    const SDKCapabilitiesC& caps = driver.GetCapabilities();
    EXPECT_EQ(Items(caps.samplesPerPixelList), c.samples) << c.what;
    EXPECT_EQ(Items(caps.modeList), c.modes) << c.what;
    EXPECT_EQ(Items(caps.basicModeList), c.basicModes) << c.what;
    EXPECT_EQ(Items(caps.depthList[SDK_ONE_SAMPLE]), c.oneSample) << c.what;
    EXPECT_EQ(Items(caps.depthList[SDK_THREE_SAMPLES]), c.threeSamples) << c.what;
    EXPECT_EQ(Items(caps.basicDepthList[SDK_THREE_SAMPLES]), c.basicThreeSamples) << c.what;
    EXPECT_EQ(caps.paletteModeCount, c.paletteModes) << c.what;
    EXPECT_EQ(caps.modeMask, c.modeMask) << std::hex << c.what;
  }
}

// The keys are bit masks: 0x41 has bits 0 and 6 and gives 1 and 6. Bits 1 and 2 share the value 3,
// which is listed once, so the seven bits of 0x7F give six entries and 0x06 gives just 3. A kind
// without a key, here colour, is left with 1.
TEST(CapabilitySetUpTest, CompressionsAndPhotometricsArePerImageKind) {
  TableDriver driver{{1004, 0x7F}, {1104, 0x41}, {1003, 0}, {1103, 0}};
  driver.InitCapabilities();
  const SDKCapabilitiesC& caps = driver.GetCapabilities();
  EXPECT_EQ(Items(caps.compressionList[SDK_KIND_BITONAL]), (std::vector<long>{1, 3, 4, 5, 34661, 6}));
  EXPECT_EQ(Items(caps.compressionList[SDK_KIND_GRAY]), (std::vector<long>{1, 6}));
  EXPECT_EQ(Items(caps.compressionList[SDK_KIND_COLOUR]), (std::vector<long>{1}));
  EXPECT_TRUE(caps.hasG4);
  EXPECT_TRUE(caps.hasBitonalJbig);
  EXPECT_FALSE(caps.hasGrayJbig);
  EXPECT_TRUE(caps.hasJpeg);
  EXPECT_TRUE(caps.hasGrayJpeg);
  EXPECT_EQ(caps.photometric, (std::array<long, 3>{0, 0, 1}));
  TableDriver two{{1004, 0x06}};
  two.InitCapabilities();
  EXPECT_EQ(Items(two.GetCapabilities().compressionList[SDK_KIND_BITONAL]), (std::vector<long>{3}));
  EXPECT_FALSE(two.GetCapabilities().hasJpeg);
}

// Page keys are read from 3001 up to the first gap, so 3005 is not reached when 3004 is absent. An
// entry without sizes is kept with a size of 0 by 0. Without any page the list falls back to
// Letter. 1700 pixels become 8.5 inches at the default 200 dpi.
TEST(CapabilitySetUpTest, ThePageListEndsWithTheScannersMaximum) {
  const SDKRatC letterWidth(17, 2);
  struct Case {
    const char* what;
    std::vector<SDKDefPair> pairs;
    std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> pages;
  } cases[] = {
      {"no page sizes",
       {},
       {{"Letter - 8.5 x 11 in", Packed(letterWidth, SDKRatC(11))}, {"Scanner's Maximum", Packed(SDKRatC(), SDKRatC())}}},
      {"the table's pages in their units",
       {SDKDefText(3001, "A4 - 210 x 297 mm,21.0cm,29.7cm"), SDKDefText(3002, "Wide,1700pi,14"),
        SDKDefText(3003, "Broken"), SDKDefText(3005, "Not reached,1in,1in"), SDKDefText(3102, "8.5"),
        SDKDefText(3106, "14")},
       {{"A4 - 210 x 297 mm", Packed(SDKRatC(2100, 254), SDKRatC(2970, 254))},
        {"Wide", Packed(letterWidth, SDKRatC(14))},
        {"Broken", Packed(SDKRatC(), SDKRatC())},
        {"Scanner's Maximum", Packed(letterWidth, SDKRatC(14))}}},
  };
  for (const Case& c : cases) {
    TableDriver driver{c.pairs};
    driver.InitCapabilities();
    EXPECT_EQ(Pages(driver.GetCapabilities()), c.pages) << c.what;
    // The default page is Letter even when the table's own pages do not include it.
    EXPECT_STREQ(driver.GetCapabilities().defaultPageSize.Text(), "Letter - 8.5 x 11 in") << c.what;
  }
}

// The limits are read from the table each time the pages are built, so changes made to them in
// between are lost.
TEST(CapabilitySetUpTest, RebuildingThePagesResetsTheAreaLimitsToTheTable) {
  TableDriver driver{SDKDefText(3100, "1"), {3101, 50}, SDKDefText(3102, "8.5"), SDKDefText(3104, "2.5"),
                     SDKDefText(3106, "11.7"), {3108, 4000}};
  driver.InitCapabilities();
  SDKCapabilitiesC& caps = driver.GetCapabilities();
  EXPECT_TRUE(caps.minWidth == SDKRatC(1));
  EXPECT_EQ(caps.minWidthPixels, 50);
  EXPECT_TRUE(caps.minLength == SDKRatC(5, 2));
  // A bare number is inches for the maximum length too.
  EXPECT_TRUE(caps.maxLength == SDKRatC(117, 10));
  EXPECT_EQ(caps.maxImageWidthPixels, 4000);
  // Overwritten by hand to show that the rebuild restores the table's 8.5 inches.
  caps.maxWidth = SDKRatC(4);
  driver.InitPageSizes();
  EXPECT_TRUE(caps.maxWidth == SDKRatC(17, 2));
  // Letter and the scanner's maximum: the list is emptied first, otherwise a second build would
  // leave four entries.
  EXPECT_EQ(caps.pageSizeList.size(), 2u);
}

// Bit 0 is the flatbed and bit 2 the feeder. Without the flatbed bit 0x4 becomes 0x64, as bits 5
// and 6 are added; with both sources the flags stay as given. Scan type 0 is in every row, and 37,
// which is 0x25, has both sources yet offers nothing beyond it.
TEST(CapabilitySetUpTest, TheSourceFlagsGiveTheScanTypesAndTheFeedersCapabilities) {
  struct Case {
    long flags;
    bool refusesFeeder;
    std::vector<long> scanTypes;
    long sourceFlags;
    uint32_t capabilities;
    bool feederAndFlatbed;
  } cases[] = {
      {0x1, false, {0, 2}, 0x1, 0x2, false},
      {0x43D, false, {0, 2, 3}, 0x43D, 0x8090003, true},
      {0x4BD, false, {0, 2, 3, 4}, 0x4BD, 0x8090003, true},
      {0xC3D, false, {0, 2, 3}, 0xC3D, 0x8290003, true},
      // A feeder alone also takes bits 5 and 6.
      {0x4, false, {0, 3}, 0x64, 0x250001, false},
      {0x1306, false, {0, 1, 3, 5, 6}, 0x1366, 0x250005, false},
      {37, false, {0}, 37, 0x210003, true},
      // A refused feeder keeps the flatbed's bits only.
      {0x43D, true, {0, 2}, 0x1, 0x2, false},
  };
  for (const Case& c : cases) {
    TableDriver driver{{11100, static_cast<int32_t>(c.flags)}};
    // Has to precede InitCapabilities, which asks whether the feeder is available.
    driver.refusesFeeder = c.refusesFeeder;
    driver.InitCapabilities();
    const SDKCapabilitiesC& caps = driver.GetCapabilities();
    EXPECT_EQ(Items(caps.scanTypeList), c.scanTypes) << std::hex << c.flags;
    EXPECT_EQ(caps.sourceFlags, c.sourceFlags) << std::hex << c.flags;
    EXPECT_EQ(caps.sourceCapabilities, c.capabilities) << std::hex << c.flags;
    EXPECT_EQ(caps.feederAndFlatbed, c.feederAndFlatbed) << std::hex << c.flags;
  }
}

// The sets start at 5000 and lie 1000 apart, so the keys from 6000 fill set 1 and key 8000 set 3.
// The value at the base key picks the kind: 1 is a list and 2 follows X.
TEST(CapabilitySetUpTest, ResolutionSetsAreRangesListsOrNothing) {
  TableDriver driver{{6000, 1}, {6004, 300}, {6010, 100}, {6011, 200}, {6012, 600}, {6014, 1200}, {8000, 2}};
  driver.InitCapabilities();
  const auto& sets = driver.GetCapabilities().resolutionSets;
  // Set 0 lacks every key: a range of the defaults.
  EXPECT_EQ(sets[0].kind, SDK_RESOLUTION_RANGE);
  EXPECT_EQ(sets[0].items, (std::vector<SDKRatC>{SDKRatC(200), SDKRatC(100), SDKRatC(1200), SDKRatC(100)}));
  // The list stops at the first missing value.
  EXPECT_EQ(sets[1].kind, SDK_RESOLUTION_LIST);
  // The count covers the offered values 100, 200 and 600. The items hold one more, because the
  // default 300 comes first. 1200 at 6014 is dropped since 6013 is missing.
  EXPECT_EQ(sets[1].count, 3);
  EXPECT_EQ(sets[1].items, (std::vector<SDKRatC>{SDKRatC(300), SDKRatC(100), SDKRatC(200), SDKRatC(600)}));
  EXPECT_EQ(sets[3].kind, SDK_RESOLUTION_FOLLOWS_X);
  EXPECT_TRUE(sets[3].items.empty());
}

// An empty section shows the defaults, and a second table then changes them, so a key read under a
// wrong number would fail in one half or the other.
TEST(CapabilitySetUpTest, LimitsAndSwitchesTakeTheirDefaultsOrTheTablesValues) {
  TableDriver none{};
  none.InitCapabilities();
  const SDKCapabilitiesC& d = none.GetCapabilities();
  ASSERT_EQ(d.ditherList.size(), 1u);
  EXPECT_STREQ(d.ditherList[0].Text(), "None");
  EXPECT_EQ(d.ditherList[0].first, 1);
  EXPECT_EQ(d.maxQueuedWindows, 5);
  EXPECT_EQ(d.maxQueuedBytes, 2048 * 1024);
  EXPECT_EQ(Items(d.planarList), (std::vector<long>{1}));
  EXPECT_TRUE(d.chunkyNative);
  EXPECT_EQ(d.positionUnmirrored, 0);  // key 13001 defaults to 1
  EXPECT_TRUE(d.kitOrientation);
  EXPECT_EQ(d.brightnessMax, 255);
  EXPECT_EQ(d.brightnessPresets, (std::array<long, 3>{150, 128, 115}));
  EXPECT_EQ(d.deviceSourceParameter, 500);

  // The budget is given in kilobytes and kept in bytes. Zero and negative values mean the largest
  // 32-bit number, and so does a product that would overflow: 3000000 * 1024 is 3072000000, above
  // 2147483647.
  struct Budget {
    int32_t kilobytes;
    long bytes;
  } budgets[] = {{0, 0x7FFFFFFF}, {4096, 4096 * 1024}, {3000000, 0x7FFFFFFF}, {-1, 0x7FFFFFFF}};
  for (const Budget& b : budgets) {
    TableDriver driver{{11001, b.kilobytes}};
    driver.InitCapabilities();
    EXPECT_EQ(driver.GetCapabilities().maxQueuedBytes, b.bytes) << b.kilobytes;
  }

  TableDriver set{SDKDefText(1050, "Diffusion"), SDKDefText(1051, "Bayer"), {1206, 4}, {13001, 0}, {13002, 1},
                  {11105, 1}, {15001, 1}, {13200, 3}, {12050, 0}, SDKDefText(15000, "14in")};
  set.InitCapabilities();
  const SDKCapabilitiesC& s = set.GetCapabilities();
  ASSERT_EQ(s.ditherList.size(), 2u);
  // Dither entries are numbered from 1 in the order of their keys, so the one at 1051 gets 2; with
  // no key at all, None takes number 1.
  EXPECT_STREQ(s.ditherList[1].Text(), "Bayer");
  EXPECT_EQ(s.ditherList[1].first, 2);
  EXPECT_EQ(Items(s.planarList), (std::vector<long>{2}));
  EXPECT_FALSE(s.chunkyNative);
  // Needs key 13001 at 0 as well as 13002 at 1; the empty table above, where 13001 counts as 1,
  // gives 0.
  EXPECT_EQ(s.positionUnmirrored, 1);
  EXPECT_TRUE(s.alternateMirror);
  EXPECT_TRUE(s.jpegFixUp);
  EXPECT_TRUE(s.ipExtraFlag);
  EXPECT_EQ(s.ipLimited, 0);
  EXPECT_TRUE(s.platenLength == SDKRatC(14));
}

// One sample of 1, 4 or 8 bits and three samples of 8 bits are basic, and so are the palette
// modes. Bits above the low 16 do not change the answer for a plain mode: 0x20308 is basic like
// 0x308, and 0x10301 is not, like 0x301.
TEST(CapabilitySetUpTest, BasicModesArePalettesAndTheUsualDepths) {
  struct Case {
    long mode;
    bool basic;
  } cases[] = {{0x101, true},  {0x104, true},      {0x108, true},      {0x308, true},  {0x102, false},
               {0x110, false}, {0x301, false},     {0x304, false},     {0x20308, true}, {0x10301, false},
               {SDK_MODE_PALETTE_FROM_1BIT, true}, {SDK_MODE_PALETTE_TWO_SAMPLES, true}};
  for (const Case& c : cases) EXPECT_EQ(SDKDriverBaseC::IsBasicImageMode(c.mode), c.basic) << std::hex << c.mode;
}

// The denominator goes in the high 16 bits and the numerator in the low ones: 17/2 is 0x0002 and
// 0x0011. A pair that fits is kept unreduced, as 0x7FFF/0x7FFF shows. A larger one is reduced
// first, 70000/20000 to 7/2, and scaled if that is not enough. 49999 of 50001 scales to 32765.69,
// which becomes 32766 as a denominator but 32765 as a numerator. So the 3 of 100000/3 ends as 1,
// not as a divisor of 0, while 3/100000 packs as 0.
TEST(CapabilitySetUpTest, APairPackedIntoOneWordKeepsItsRatio) {
  struct Case {
    long numerator, denominator;
    uint32_t packed;
  } cases[] = {
      {17, 2, 0x00020011},
      {0x7FFF, 0x7FFF, 0x7FFF7FFF},
      // Reduced to fit.
      {70000, 20000, 0x00020007},
      // Scaled: the larger side becomes 0x7FFF.
      {100000, 3, 0x00017FFF},
      {3, 100000, 0x7FFF0000},
      {50001, 49999, 0x7FFE7FFF},
      {49999, 50001, 0x7FFF7FFD},
      {0, 70000, 0x7FFF0000},
  };
  for (const Case& c : cases) EXPECT_EQ(SDKPackRatio(c.numerator, c.denominator), c.packed) << c.numerator << "/" << c.denominator;
}

// The started driver's image settings decide what the filters offer.
class ImageKindTest : public ::testing::Test {
 protected:
  // May be called again within a test: the new driver replaces the previous one and is then
  // started with its own table, so no setting carries over between cases.
  void Start(std::initializer_list<SDKDefPair> pairs) {
    driver_ = std::make_unique<TableDriver>(pairs);
    zeftest::StartDriver(*driver_);
  }
  // Writes the three settings that decide the image kind. Start must have run, since the tags are
  // reached through the started driver.
  void Output(long samples, long bits, long photometric) {
    driver_->GetStartTag(SDKStartTag::SamplesPerPixel)->SetLong(0, samples);
    driver_->GetStartTag(SDKStartTag::BitsPerSample)->SetLong(0, bits);
    driver_->GetStartTag(SDKStartTag::PhotoMetric)->SetLong(0, photometric);
  }
  // Declared before the driver, so it is made first and outlives it: the driver is destroyed while
  // the temporary root still exists.
  zeftest::TempRoot root_;
  std::unique_ptr<TableDriver> driver_;
};

// A photometric value of 3 counts as colour when the table has palette flags; without them the
// same 8-bit sample is gray. The type tests overlap: bitonal output also passes as gray, whereas
// GetImageKind names a single kind.
TEST_F(ImageKindTest, TheKindComesFromSamplesBitsAndAPalette) {
  struct Case {
    long samples, bits, photometric, paletteFlags;
    size_t kind;
    bool bitonal, gray, colour;
  } cases[] = {
      {1, 1, 0, 0, SDK_KIND_BITONAL, true, true, false}, {1, 8, 1, 0, SDK_KIND_GRAY, false, true, false},
      {3, 8, 2, 0, SDK_KIND_COLOUR, false, false, true}, {1, 8, 3, 1, SDK_KIND_COLOUR, false, false, true},
      {1, 8, 3, 0, SDK_KIND_GRAY, false, true, false},
  };
  for (const Case& c : cases) {
    Start({{13300, static_cast<int32_t>(c.paletteFlags)}});
    Output(c.samples, c.bits, c.photometric);
    EXPECT_EQ(driver_->GetImageKind(), c.kind) << c.samples << " " << c.bits << " " << c.photometric;
    EXPECT_EQ(driver_->IsImageType(SDK_KIND_BITONAL), c.bitonal) << c.bits;
    EXPECT_EQ(driver_->IsImageType(SDK_KIND_GRAY), c.gray) << c.bits;
    EXPECT_EQ(driver_->IsImageType(SDK_KIND_COLOUR), c.colour) << c.bits;
  }
}

// Bit 0 of key 13100 offers the filter for bitonal output, and bit 1 extends that to other depths;
// 2 without bit 0 offers nothing. IsFilterAvailable2 goes by key 13200 instead, yet it too needs
// bitonal output or bit 1 of 13100: with 13200 at 1 and 8 bits, a filter value of 1 refuses it and
// 3 allows it.
TEST_F(ImageKindTest, FiltersAreOfferedForBitonalOutputOrWhenTheTableSaysAlways) {
  struct Case {
    long filterFlags, ipFlags, bits;
    bool filter, imageProcessing;
  } cases[] = {
      {1, 1, 1, true, true}, {1, 1, 8, false, false}, {3, 1, 8, true, true},
      {0, 1, 1, false, true}, {2, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    Start({{13100, static_cast<int32_t>(c.filterFlags)}, {13200, static_cast<int32_t>(c.ipFlags)}});
    Output(1, c.bits, 0);
    EXPECT_EQ(driver_->IsFilterAvailable(), c.filter) << c.filterFlags << " " << c.bits;
    EXPECT_EQ(driver_->IsFilterAvailable3(), c.filter) << c.filterFlags << " " << c.bits;
    EXPECT_EQ(driver_->IsFilterAvailable2(), c.imageProcessing) << c.ipFlags << " " << c.bits;
  }
}

// The setting has number 1291 when offered and 0 when not. A feeder alone or a platen of half an
// inch withdraws it, while exactly one inch is enough. Lines are inches times the Y resolution: 14
// * 300 = 4200.
TEST_F(ImageKindTest, ThePlatenLengthIsOfferedInLinesOnlyForAFlatbedOfAnInch) {
  struct Case {
    const char* platen;
    long sourceFlags;
    uint16_t number;
    long lines;
  } cases[] = {{"14in", 1, 1291, 4200}, {"14in", 4, 0, 0}, {"0.5in", 1, 0, 0}, {"1", 1, 1291, 300}};
  for (const Case& c : cases) {
    TableDriver driver{SDKDefText(15000, c.platen), {11100, static_cast<int32_t>(c.sourceFlags)}};
    // The two tags are attached to the driver before it starts, and being declared after it they
    // are destroyed before it. The second one supplies the 300 lines per inch.
    SDKTagPlatenLengthC platen{driver};
    RatTag yResolution{driver, {283, "YResolution", {}}, SDKRatC(300)};
    zeftest::StartDriver(driver);
    EXPECT_EQ(platen.GetNumber(), c.number) << c.platen << " " << c.sourceFlags;
    // The length is checked just where the setting is offered; a withdrawn one has no lines to
    // compare.
    if (c.number != 0) {
      EXPECT_EQ(platen.GetLong(0), c.lines) << c.platen;
    }
  }
}

}  // namespace
