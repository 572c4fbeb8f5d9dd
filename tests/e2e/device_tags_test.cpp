// The driver's settings as the host sees them once the driver has started
// against each simulated scanner model on the virtual SCSI bus: the
// numbered settings in member order with their types, defaults and the
// choices every model shares. What the models offer differently is pinned
// by model_choices_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "device/krv400catalogue.h"
#include "model_on_bus.h"

namespace {

using ::testing::HasSubstr;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

class DeviceTagsTest : public zeftest::ModelOnBusTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { StartModel(GetParam()); }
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
  // Every model has a flatbed of more than an inch, so the platen length
  // is listed; the windows only with a duplex feeder, which the small
  // model lacks.
  const bool windows = std::string(GetParam()) != "KR-2400";
  std::vector<long> expected;
  for (const KRV400TagRowC& row : krv400catalogue::kRows)
    if (row.number != 0 && (windows || std::string(row.name) != "Window")) expected.push_back(row.number);
  EXPECT_EQ(ListedNumbers(run.output), expected) << run.output;
}

TEST_P(DeviceTagsTest, SettingsReadTheirDefaultsAndTheChoicesEveryModelShares) {
  const ProgramRun run = RunZefhost("tags --start");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string model = GetParam();
  // NUMBER NAME TYPE VALUE CHOICE, blanks squeezed.
  const std::string rows[] = {
      "5980 Manufacturer text \"Tovak\" any",
      "5981 ScannerModel text \"TOVAK " + model + "\" any",
      "1290 ScannerID text \"TOVAK " + model + "\" any",
      "1404 ScanAheadMaxPages long 0 range: 0 to 75 step 1",
      "1284 MaxPages long 75 list: 75",
      "1294 PageSize text \"Letter - 8.5 x 11 in\" list:",
      // Disabled while double feeds are not detected.
      "5368 DFDetectPaperThickness long 0 list: 0",
      // Black and white is scanned raw.
      "5002 JpegQFactor long 0 list: 0",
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

INSTANTIATE_TEST_SUITE_P(EveryModel, DeviceTagsTest, ::testing::Values("KR-2400", "KR-3400", "KR-4400"));

}  // namespace
