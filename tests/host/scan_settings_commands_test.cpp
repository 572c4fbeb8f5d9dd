// zefhost's commands on the kit's standard scan settings of a test device:
// lengths typed with their units, and settings saved by one driver and
// restored by the next.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/sdkridevar.h"
#include "framework/settings_driver.h"
#include "framework/test_device.h"
#include "host/lengths.h"
#include "host/modulehost.h"
#include "host/tagclient.h"
#include "host/tagcommands.h"
#include "support/temp_root.h"

namespace {

using ::testing::HasSubstr;

// 300 dpi on both axes, a letter page and a custom one.
const std::vector<SDKDefPair> kTable = {
    {1100, 1}, {1105, 0x80},
    {5000, 1}, {5004, 300}, {5010, 300}, {6000, 1}, {6004, 300}, {6010, 300},
    {8000, 1}, {8004, 300}, {8010, 300}, {9000, 1}, {9004, 300}, {9010, 300},
    SDKDefText(3000, "Letter,8.5in,11in"), SDKDefText(3001, "Letter,8.5in,11in"), SDKDefText(3002, "Custom,8.5in,11in"),
    SDKDefText(3102, "8.5"), SDKDefText(3106, "14"),
};

// One driver instance through the host's messages.
class Instance {
 public:
  // Opening comes first because the later message is sent to an open instance. A failed step is
  // reported by EXPECT without ending the test.
  Instance() {
    EXPECT_EQ(host_.Open(), 0);
    EXPECT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  }
  // The three commands used here share this signature, so one helper runs them all. The text is
  // returned after the command finishes; if it throws, whatever it had printed is lost with the
  // local stream.
  std::string Run(void (*command)(zefhost::TagClient&, const std::vector<std::string>&, std::ostream&),
                  const std::vector<std::string>& words) {
    std::ostringstream out;
    command(tags_, words, out);
    return out.str();
  }
  // For a test that must keep its own stream when a command throws, which Run cannot offer.
  zefhost::TagClient& Tags() { return tags_; }

 private:
  // Declared before the client because the client is built on it, and so destroyed after it. The
  // host is given the entry point linked into the test rather than a module's path.
  zefhost::ModuleHost host_{&ZefMain};
  zefhost::TagClient tags_{host_};
};

// An empty result means nothing was thrown. Exceptions other than HostError pass through and fail
// the test.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const zefhost::HostError& e) {
    return e.what();
  }
  return "";
}

class ScanSettingsCommandsTest : public zeftest::RootTest {
 protected:
  // The lambda builds a new SettingsDriver from the table at each call, so what a second instance
  // knows must come from saved settings and not from a shared object.
  zeftest::DeviceFactoryScope factory_{[] { return std::make_unique<zeftest::SettingsDriver>(kTable); }};
};

TEST_F(ScanSettingsCommandsTest, ALengthIsReadWithItsUnit) {
  using zefhost::LengthUnit;
  struct Case {
    const char* text;
    int64_t numerator, denominator;
    LengthUnit unit;
  } good[] = {
      {"8.5in", 85, 10, LengthUnit::Inches},       {"8.5\"", 85, 10, LengthUnit::Inches},
      {"17/2 in", 17, 2, LengthUnit::Inches},      {"21cm", 21, 1, LengthUnit::Centimetres},
      {"612pt", 612, 1, LengthUnit::Points},       {"2550pi", 2550, 1, LengthUnit::Pixels},
      {"2550px", 2550, 1, LengthUnit::Pixels},     {"0.125cm", 125, 1000, LengthUnit::Centimetres},
  };
  // The fraction is expected as typed, not reduced: 8.5in gives 85/10 and 0.125cm gives 125/1000.
  for (const Case& c : good) {
    const std::optional<zefhost::Length> length = zefhost::ParseLength(c.text);
    ASSERT_TRUE(length) << c.text;
    EXPECT_EQ(length->numerator, c.numerator) << c.text;
    EXPECT_EQ(length->denominator, c.denominator) << c.text;
    EXPECT_EQ(length->unit, c.unit) << c.text;
  }
  // A number without a unit is no error but an empty result, which leaves the text to be read as a
  // plain value. A malformed number or an unknown unit throws instead.
  for (const char* plain : {"8.5", "2550", "17/2"}) EXPECT_FALSE(zefhost::ParseLength(plain)) << plain;
  for (const char* bad : {"8.5ft", "in", "1.2345678in", "1/0cm", "1/2.5in", "-3in", "99999999999in"})
    EXPECT_THAT(ErrorOf([&] { zefhost::ParseLength(bad); }), HasSubstr("not a length")) << bad;
}

// Pixels and points meet at 300 dpi: 8.5 x 300 = 2550, and 612 / 72 = 8.5 inches gives 2550 too.
// On the custom page, 21 cm is 8.268 inches or 132.3 sixteenths, kept as 132/16 = 33/4, while 1275
// / 300 = 4.25 gives 17/4.
TEST_F(ScanSettingsCommandsTest, LengthSettingsTakeLengthsInEveryUnit) {
  Instance instance;
  EXPECT_EQ(instance.Run(&zefhost::SetTags, {"ImageWidth=8.5in", "ImageLength=612pt", "XPosition=0px"}),
            "ImageWidth (256) = 2550\nImageLength (257) = 2550\nXPosition (286) = 0\n");
  // 21 cm is 2480.3 pixels at 300 dpi.
  EXPECT_EQ(instance.Run(&zefhost::SetTags, {"ImageWidth=21cm", "YPosition=150pi", "ImageLength=2000"}),
            "ImageWidth (256) = 2480\nYPosition (287) = 150\nImageLength (257) = 2000\n");
  // The custom page size is in inches, on its grid of sixteenths.
  EXPECT_EQ(instance.Run(&zefhost::SetTags, {"PageSize=Custom", "CustomPageSizeWidthInch=21cm",
                                             "CustomPageSizeLengthInch=1275pi"}),
            "PageSize (1294) = \"Custom\"\nCustomPageSizeWidthInch (5844) = 33/4\n"
            "CustomPageSizeLengthInch (5845) = 17/4\n");
  // Without a unit the value is taken in the setting's own terms, here inches, and 8.5 reads back
  // reduced to 17/2.
  EXPECT_EQ(instance.Run(&zefhost::SetTags, {"CustomPageSizeWidthInch=8.5"}), "CustomPageSizeWidthInch (5844) = 17/2\n");
  // Units belong to lengths only.
  EXPECT_THAT(ErrorOf([&] { instance.Run(&zefhost::SetTags, {"Units=2cm"}); }), HasSubstr("not a whole number"));
  EXPECT_THAT(ErrorOf([&] { instance.Run(&zefhost::SetTags, {"ImageWidth=3yd"}); }), HasSubstr("not a length"));
}

TEST_F(ScanSettingsCommandsTest, TheNextDriverRestoresWhatOneSaved) {
  {
    // The inner block destroys this instance before the next one is built, so the two never
    // overlap.
    Instance saving;
    EXPECT_EQ(saving.Run(&zefhost::SaveTags, {"Units=2", "XPosition=1in", "ImageWidth=2in"}),
              "Units (296) = 2\nXPosition (286) = 300\nImageWidth (256) = 600\nsettings saved\n");
  }
  Instance restoring;
  // Restoring is given names alone; the values 300 and 600 are the pixels that 1in and 2in became
  // at 300 dpi when they were saved.
  EXPECT_EQ(restoring.Run(&zefhost::RestoreTags, {"Units", "XPosition", "ImageWidth"}),
            "Units (296) = 2\nXPosition (286) = 300\nImageWidth (256) = 600\nsettings restored\n");
}

TEST_F(ScanSettingsCommandsTest, ARefusedSavedValueIsNamedAfterTheRestoredSettings) {
  {
    Instance saving;
    saving.Run(&zefhost::SaveTags, {"Units=3", "XPosition=2in"});
  }
  // Replaces the saved 3 with text that is no whole number. This has to happen after the saving
  // instance is gone and before the restore reads the value.
  RidevarWriteString((GetModuleBaseName() + "-").c_str(), "Units", "points");
  Instance restoring;
  std::ostringstream out;
  // The stream lives outside the lambda so that the lines printed before the throw can still be
  // checked. Units shows 1, not the saved 3, and XPosition is still restored to 2 x 300 = 600, so
  // one refused value does not stop the rest.
  const std::string error = ErrorOf([&] { zefhost::RestoreTags(restoring.Tags(), {"Units", "XPosition"}, out); });
  EXPECT_EQ(out.str(), "Units (296) = 1\nXPosition (286) = 600\n");
  EXPECT_THAT(error, HasSubstr("a saved setting was refused"));
}

}  // namespace
