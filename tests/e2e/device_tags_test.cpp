// The driver's settings as the host sees them once the driver has started
// against each simulated scanner model on the virtual SCSI bus: the
// numbered settings in member order with their types, defaults and
// choices, and the settings whose choices follow the scanner's source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/krv400catalogue.h"
#include "sim/sim.h"
#include "support/temp_root.h"
#include "zefhost_run.h"

namespace {

using ::testing::HasSubstr;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

// A simulated scanner on the SCSI bus that zefhost finds, configured as
// the driver's device.
class DeviceTagsTest : public zeftest::RootTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    zeftest::RootTest::SetUp();
    const std::string socket = "@devtags-" + std::to_string(getpid()) + "-" + GetParam();
    krvsim::SimSetup setup;
    setup.model = GetParam();
    setup.scsiSocket = socket;
    sim_ = std::make_unique<krvsim::Sim>(setup);
    setenv("ZEF_SCSI_BUS", ("0:2:0=" + socket + "|TOVAK KR-2400/3400/4400").c_str(), 1);
    const ProgramRun set = RunZefhost("set 'Config_1=TOVAK " + std::string(GetParam()) + " on SCSI 2:0'");
    ASSERT_EQ(set.exitCode, 0) << set.output;
  }
  void TearDown() override {
    unsetenv("ZEF_SCSI_BUS");
    sim_.reset();
    zeftest::RootTest::TearDown();
  }

  std::unique_ptr<krvsim::Sim> sim_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The listing's rows by their number column.
std::vector<long> ListedNumbers(const std::string& listing) {
  std::vector<long> numbers;
  const std::vector<std::string> lines = Lines(listing);
  for (size_t i = 1; i < lines.size(); ++i) numbers.push_back(std::stol(lines[i]));
  return numbers;
}

TEST_P(DeviceTagsTest, TheStartedDriverListsItsNumberedSettingsInMemberOrder) {
  const ProgramRun run = RunZefhost("tags --start");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Every scanner model has windows and a flatbed of more than an inch: the
  // two settings whose numbers the kit decides are listed too.
  std::vector<long> expected;
  for (const KRV400TagRowC& row : krv400catalogue::kRows)
    if (row.number != 0) expected.push_back(row.number);
  EXPECT_EQ(ListedNumbers(run.output), expected) << run.output;
}

TEST_P(DeviceTagsTest, SettingsReadTheirDefaultsAndTheScannersChoices) {
  const ProgramRun run = RunZefhost("tags --start");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string model = GetParam();
  // NUMBER NAME TYPE VALUE CHOICE, blanks squeezed.
  const std::string rows[] = {
      "5980 Manufacturer text \"Tovak\" any",
      "5981 ScannerModel text \"TOVAK " + model + "\" any",
      "1290 ScannerID text \"TOVAK " + model + "\" any",
      // The feeder with duplex: automatic, flatbed, feeder, duplex.
      "1300 ScanType long 0 list: 0, 2, 3, 4",
      "1404 ScanAheadMaxPages long 0 range: 0 to 75 step 1",
      "1284 MaxPages long 75 list: 75",
      // The feeder takes up to 600 dots per inch.
      "282 XResolution rational 300 range: 50 to 600 step 1",
      "1294 PageSize text \"Letter - 8.5 x 11 in\" list:",
      "5718 Crop long 0 list: 0, 1",
      "1110 Deskew long 0 list: 0, 1",
      "5048 DoubleFeedDetection long 0 list: 0, 1",
      // Disabled while double feeds are not detected.
      "5368 DFDetectPaperThickness long 0 list: 0",
      // Black and white: the threshold and the dropout colours of 1-bit scans.
      "30577 Threshold long 128 range: 0 to 255 step 1",
      "1410 DropoutColor long 0 list: 0, 1, 2, 3",
      // Black and white is scanned raw.
      "5002 JpegQFactor long 0 list: 0",
      "1295 Gamma long 0 list: 0, 1",
      "1387 GammaDataGray long 0 range: 0 to 255 step 1",
      "1371 GammaLengthGray long 256 list: 256",
  };
  std::string squeezed;
  for (const std::string& line : Lines(run.output)) {
    std::istringstream words(line);
    std::string joined;
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
    squeezed += joined + "\n";
  }
  for (const std::string& row : rows) EXPECT_THAT(squeezed, HasSubstr("\n" + row)) << row;
}

TEST_P(DeviceTagsTest, TheSourceNarrowsResolutionAndPageSize) {
  struct Case {
    std::string assignments;
    std::string reads;
  } cases[] = {
      // The feeder stops at 600 dots per inch, the flatbed at 1200.
      {"XResolution=1200", "XResolution (282) = 600\n"},
      {"ScanType=2 XResolution=1200", "ScanType (1300) = 2\nXResolution (282) = 1200\n"},
      // Legal fits the feeder's 14 inches but not the flatbed's 11.7: there
      // it reads as the default page.
      {"'PageSize=Legal - 8.5 x 14 in'", "PageSize (1294) = \"Legal - 8.5 x 14 in\"\n"},
      {"ScanType=2 'PageSize=Legal - 8.5 x 14 in'", "ScanType (1300) = 2\nPageSize (1294) = \"Letter - 8.5 x 11 in\"\n"},
      // A cropped page is the scanner's maximum, and deskewed by the cropping.
      {"Crop=1 Deskew=0", "Crop (5718) = 1\nDeskew (1110) = 1\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunZefhost("set --start " + c.assignments);
    EXPECT_EQ(run.exitCode, 0) << c.assignments << "\n" << run.output;
    EXPECT_EQ(run.output, c.reads) << c.assignments;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, DeviceTagsTest, ::testing::Values("KR-2400", "KR-3400", "KR-4400"));

}  // namespace
