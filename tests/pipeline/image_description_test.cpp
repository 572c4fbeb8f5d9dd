// The image description of a window: the attributes from the settings in
// their order, the geometry crossed or turned as the orientation handling
// says, and the private tags that switch the fix-up stages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/checked_tags.h"
#include "framework/settings_driver.h"
#include "scan_test_support.h"

namespace {

using zeftest::Lines;
using zeftest::operator+;
using zeftest::RawMessages;

// The scanning device with the optional settings the description reads.
class DescribedDevice : public zeftest::ScanDevice {
 public:
  // Only the colour case describes this setting, as "tag 284=1"; the one-sample cases have no such
  // line.
  zeftest::LongTag planar{*this, {284, "PlanarConfiguration", {}}, {}, {1}};
  // The value 2 reaches the description only for photometric 3; the gray and colour cases read
  // "tag 4159=0" although this setting stays at 2.
  zeftest::LongTag paletteMode{*this, {4159, "PaletteKind", {}}, {}, {2}};
  zeftest::LongTag scanOrientation{*this, {275, "ScanOrientation", {}}, {}, {1}};
  zeftest::LongTag dataOrientation{*this, {276, "DataOrientation", {}}, {}, {1}};
};

class ImageDescription : public zeftest::ScanTestOf<DescribedDevice> {
 protected:
  ImageDescription() { Start(); }

  struct Image {
    long samples, bits, photometric;
  };
  // Posts one description without any scan. The cases share one device, so a comparison holds only
  // if the messages of the call before are out of the queue by then.
  Lines Describe(const Image& image) {
    device.samplesPerPixel.SetLong(0, image.samples);
    device.bitsPerSample.SetLong(0, image.bits);
    device.photoMetric.SetLong(0, image.photometric);
    device.PostImageTags(SDK_SCAN_MODE_PAGE);
    return RawMessages(device.GetScanQueue());
  }
};

TEST_F(ImageDescription, TheAttributesComeInTheirOrderWithTheStagesSwitches) {
  // The second and third cases differ only in the photometric value: 1 gives "tag 30779=1", 3
  // gives 0 there and the palette mode instead. The line for 30787 comes only with the JPEG fix-up
  // on, so its absence elsewhere is checked too.
  struct Case {
    const char* what;
    Image image;
    bool gray4From8;
    bool jpegFixUp;
    Lines lines;
  } cases[] = {
      {"24-bit colour", {3, 8, 2}, false, false,
       {"tag 277=3", "tag 258=8", "tag 259=1", "tag 262=2", "tag 284=1", "tag 266=1", "tag 41055=1", "tag 256=100",
        "tag 257=10", "rat 282=300/1", "rat 283=200/1", "tag 4159=0", "tag 30779=0"}},
      {"4-bit gray made from 8-bit", {1, 4, 1}, true, false,
       {"tag 277=1", "tag 258=4", "tag 259=1", "tag 262=1", "tag 266=1", "tag 41055=1", "tag 256=100", "tag 257=10",
        "rat 282=300/1", "rat 283=200/1", "tag 4159=0", "tag 30779=1"}},
      {"4-bit palette", {1, 4, 3}, true, false,
       {"tag 277=1", "tag 258=4", "tag 259=1", "tag 262=3", "tag 266=1", "tag 41055=1", "tag 256=100", "tag 257=10",
        "rat 282=300/1", "rat 283=200/1", "tag 4159=2", "tag 30779=0"}},
      {"JPEG fix-up on", {1, 8, 0}, false, true,
       {"tag 277=1", "tag 258=8", "tag 259=1", "tag 262=0", "tag 266=1", "tag 41055=1", "tag 256=100", "tag 257=10",
        "rat 282=300/1", "rat 283=200/1", "tag 4159=0", "tag 30779=0", "tag 30787=1"}},
  };
  for (const Case& c : cases) {
    // Both switches are written on each pass, as the device lives through the loop: the true of
    // the palette case would otherwise reach the JPEG case.
    device.GetCapabilities().gray4From8 = c.gray4From8;
    device.GetCapabilities().jpegFixUp = c.jpegFixUp;
    EXPECT_EQ(Describe(c.image), c.lines) << c.what;
  }
}

// The kit's own image settings, with the palette settings.
class FormatDevice : public zeftest::SettingsDriver {
 public:
  using SettingsDriver::SettingsDriver;
  zeftest::CheckedLong paletteKind{*this, {4159, "PaletteKind", {}}};
  zeftest::CheckedLong paletteSource{*this, {5412, "PaletteSource", {}}};
};

// The lines of the format and of the stages it switches.
Lines FormatLines(const Lines& lines) {
  // The outer loop goes over the prefixes, so the result is in their order and not in that of the
  // messages. A tag that is missing makes the list shorter and so unequal.
  Lines format;
  for (const char* prefix : {"tag 277=", "tag 258=", "tag 262=", "tag 4159=", "tag 30779="})
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) format.push_back(line);
  return format;
}

// The description gives what the device delivers, while tag 30779 asks for the conversion to what
// the host wanted. Mode 0x104 on 8-bit gray is described with "tag 258=8" and "tag 30779=1"; mode
// 0x108 on the same table gives 8 and 0.
TEST(ImageDescriptionOfTheKitsSettings, TheDevicesFormatIsDescribedAndTheStagesAskedForTheHostsFormat) {
  struct Case {
    const char* what;
    std::vector<SDKDefPair> table;
    long mode;
    Lines format;
  } cases[] = {
      {"4-bit gray made from 8-bit gray", {{1100, 1}, {1105, 0x80}, {13500, 1}, {1103, 1}}, 0x104,
       {"tag 277=1", "tag 258=8", "tag 262=1", "tag 4159=0", "tag 30779=1"}},
      {"a fixed palette from 4-bit colour",
       {{1100, 1}, {1105, 0x8A}, {1200, 1}, {1205, 0x88}, {1203, 2}, {13300, 1}}, SDK_MODE_PALETTE_FROM_COLOUR,
       {"tag 277=3", "tag 258=4", "tag 262=2", "tag 4159=3", "tag 30779=0"}},
      {"8-bit gray as asked", {{1100, 1}, {1105, 0x80}, {13500, 1}, {1103, 1}}, 0x108,
       {"tag 277=1", "tag 258=8", "tag 262=1", "tag 4159=0", "tag 30779=0"}},
  };
  for (const Case& c : cases) {
    auto owned = std::make_unique<FormatDevice>(c.table);
    FormatDevice& driver = *owned;
    zeftest::StartDriver(driver);
    driver.mode.SetLong(0, c.mode);
    // Reads the mode back first: had the driver settled on another one, the format lines below
    // would say nothing about the case.
    ASSERT_EQ(driver.mode.GetLong(0), c.mode) << c.what;
    driver.ReadAsScanSide(true);
    driver.PostImageTags(SDK_SCAN_MODE_PAGE);
    driver.ReadAsScanSide(false);
    EXPECT_EQ(FormatLines(RawMessages(driver.GetScanQueue())), c.format) << c.what;
  }
}

// The geometry of each window a run described: the lines between the line
// alignment and the palette mode.
std::vector<Lines> Geometries(const Lines& lines) {
  std::vector<Lines> windows;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "tag 41055=1") continue;
    Lines geometry;
    // Runs from behind the line alignment up to the palette mode, or to the end of the list if
    // that does not come. An unturned window gives four lines: 256, 257, 282 and 283.
    for (size_t j = i + 1; j < lines.size() && lines[j].rfind("tag 4159=", 0) != 0; ++j) geometry.push_back(lines[j]);
    windows.push_back(geometry);
  }
  return windows;
}

TEST_F(ImageDescription, TheOrientationHandlingCrossesOrTurnsTheGeometry) {
  const Lines plain = {"tag 256=100", "tag 257=10", "rat 282=300/1", "rat 283=200/1"};
  // A quarter turn swaps size and resolution together: 100 by 10 at 300 by 200 becomes 10 by 100
  // at 200 by 300.
  const Lines crossed = {"tag 256=10", "tag 257=100", "rat 282=200/1", "rat 283=300/1"};
  // With mode 0 the turn goes into the geometry itself; with mode 1 the geometry stays plain and
  // tag 274 stands before it. For a data orientation of 2 the front says 2 and the back 4, and an
  // orientation of 1 gets no line.
  struct Case {
    const char* what;
    long mode;
    long passThrough;
    long dataOrientation;
    long scanType;
    std::vector<Lines> windows;
  } cases[] = {
      {"mode 0, a quarter turn: crossed", 0, 0, 2, SDK_SCAN_TYPE_FEEDER, {crossed}},
      {"mode 0, a half turn: as it is", 0, 0, 3, SDK_SCAN_TYPE_FEEDER, {plain}},
      {"mode 0 passed through: as it is", 0, 1, 2, SDK_SCAN_TYPE_FEEDER, {plain}},
      {"mode 1 tells the host the turn", 1, 0, 2, SDK_SCAN_TYPE_FEEDER, {Lines{"tag 274=2"} + plain}},
      {"mode 1: the back of a duplex page turns the other way", 1, 0, 2, SDK_SCAN_TYPE_DUPLEX,
       {Lines{"tag 274=2"} + plain, Lines{"tag 274=4"} + plain}},
      {"mode 1 unturned says nothing", 1, 0, 1, SDK_SCAN_TYPE_FEEDER, {plain}},
  };
  for (const Case& c : cases) {
    SDKCapabilitiesC& caps = device.GetCapabilities();
    caps.kitOrientation = true;
    caps.areaFollowsOrientation = c.mode;
    caps.positionUnmirrored = c.passThrough;
    device.dataOrientation.SetLong(0, c.dataOrientation);
    device.SetLong(SDK_TAG_SCAN_TYPE, 0, c.scanType);
    device.sheets = {zeftest::SheetOf(10, 1)};
    ASSERT_EQ(RunLoop(1), 0) << c.what;
    EXPECT_EQ(Geometries(RawMessages(device.GetScanQueue())), c.windows) << c.what;
  }
}

TEST_F(ImageDescription, ADriverWithoutFillOrderEndsTheRunBeforeAnyDescription) {
  // A driver of its own instead of the fixture's device, which has the setting that is missing
  // here.
  auto owned = std::make_unique<zeftest::TestDriver>();
  zeftest::TestDriver& bare = *owned;
  zeftest::StartDriver(bare);
  EXPECT_EQ(zeftest::RaisedCode([&] { bare.PostImageTags(SDK_SCAN_MODE_PAGE); }), SDK_ERR_NO_SUCH_TAG);
  // The empty queue shows that the error came before the first message, so no half description is
  // left behind.
  EXPECT_TRUE(bare.GetScanQueue().IsEmpty());
}

}  // namespace
