// What each simulated model lets the driver offer, as the host sees it once
// the driver has started against it: the small model's simplex feeder of
// 300 dpi and 11.7 inches without colour, crop or deskew; the middle
// model's duplex feeder with a letter-sized flatbed of 600 dpi; the top
// model's legal feeder and 1200 dpi flatbed. Values outside a model's
// choice read back narrowed to what it takes, and a scan asks the scanner
// only for what it offers.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model_on_bus.h"

namespace {

namespace fs = std::filesystem;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

// The choices of a "tags --json" listing by setting name, each as its JSON
// text.
std::map<std::string, std::string> ChoicesOf(const std::string& listing) {
  std::map<std::string, std::string> choices;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    const size_t name = line.find("\"name\": \"");
    const size_t choice = line.find("\"choice\": ");
    if (name == std::string::npos || choice == std::string::npos) continue;
    const size_t nameStart = name + 9;
    std::string text = line.substr(choice + 10);
    if (!text.empty() && text.back() == ',') text.pop_back();
    text.pop_back();  // the row's own closing brace
    choices[line.substr(nameStart, line.find('"', nameStart) - nameStart)] = text;
  }
  return choices;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

std::string List(std::initializer_list<long> values) {
  std::vector<std::string> items;
  for (const long v : values) items.push_back(std::to_string(v));
  return "{\"kind\": \"list\", \"items\": [" + Joined(items) + "]}";
}

std::string TextList(const std::vector<std::string>& texts) {
  std::vector<std::string> items;
  for (const std::string& t : texts) items.push_back("\"" + t + "\"");
  return "{\"kind\": \"list\", \"items\": [" + Joined(items) + "]}";
}

std::string LongRange(long minimum, long maximum) {
  return "{\"kind\": \"range\", \"minimum\": " + std::to_string(minimum) + ", \"maximum\": " +
         std::to_string(maximum) + ", \"step\": 1}";
}

std::string RationalRange(long minimum, long maximum) {
  return "{\"kind\": \"range\", \"minimum\": \"" + std::to_string(minimum) + "\", \"maximum\": \"" +
         std::to_string(maximum) + "\", \"step\": \"1\"}";
}

const std::string kLegal = "Legal - 8.5 x 14 in";

// The pages of the driver's table, in its order, that a feeder of the
// length takes, "Custom" and the scanner's whole area.
std::vector<std::string> FeederPages(bool legal) {
  std::vector<std::string> pages = {"A4 - 210 x 297 mm",       "A5 - 148 x 210 mm",       "A6 - 105 x 148 mm",
                                    "B5 (ISO) - 176 x 250 mm", "B5 (JIS) - 182 x 257 mm", "B6 (ISO) - 125 x 176 mm",
                                    "B6 (JIS) - 128 x 182 mm", "Executive - 7.25 x 10.5 in"};
  if (legal) pages.push_back(kLegal);
  for (const char* page : {"Letter - 8.5 x 11 in", "Postcard - 100 x 148 mm", "Custom", "Scanner's Maximum"})
    pages.push_back(page);
  return pages;
}

struct ModelCase {
  const char* model;
  std::map<std::string, std::string> choices;  // a choice as the listing shows it; "" for a hidden setting
};

// The choices the driver shows by default: the feeder, black and white.
// The two larger models share their duplex feeder; their flatbeds differ.
const std::map<std::string, std::string> kDuplexFeeder = {
    {"ScanType", List({0, 2, 3, 4})},
    {"Window", LongRange(-1, 1)},
    {"XResolution", RationalRange(50, 600)},
    {"PageSize", TextList(FeederPages(true))},
    {"Crop", List({0, 1})},
    {"Deskew", List({0, 1})},
    {"DoubleFeedDetection", List({0, 1})},
    {"SamplesPerPixel", List({1, 3})},
    {"DropoutColor", List({0, 1, 2, 3})},
    {"Threshold", LongRange(0, 255)}};

const ModelCase kModels[] = {
    {"KR-2400",
     {{"ScanType", List({0, 2, 3})},
      {"Window", ""},
      {"XResolution", RationalRange(50, 300)},
      {"PageSize", TextList(FeederPages(false))},
      {"Crop", List({0})},
      {"Deskew", List({0})},
      {"DoubleFeedDetection", List({0})},
      {"SamplesPerPixel", List({1})},
      {"DropoutColor", List({0, 1})},
      {"Threshold", LongRange(1, 255)}}},
    {"KR-3400", kDuplexFeeder},
    {"KR-4400", kDuplexFeeder},
};

class ModelChoicesTest : public zeftest::ModelOnBusTest, public ::testing::WithParamInterface<ModelCase> {
 protected:
  void SetUp() override { StartModel(GetParam().model); }
};

TEST_P(ModelChoicesTest, TheDriverOffersWhatTheModelCanDo) {
  const ProgramRun run = RunZefhost("tags --json --start");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::map<std::string, std::string> listed = ChoicesOf(run.output);
  for (const auto& [name, choice] : GetParam().choices) {
    const auto found = listed.find(name);
    if (choice.empty()) {
      EXPECT_EQ(found, listed.end()) << name << " is listed";
      continue;
    }
    ASSERT_NE(found, listed.end()) << name << " is not listed\n" << run.output;
    EXPECT_EQ(found->second, choice) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ModelChoicesTest, ::testing::ValuesIn(kModels),
                         [](const auto& test) { return std::string(test.param.model).substr(3, 4); });

// Settings written through the host and read back: each model's column is
// what it reads.
struct Assignment {
  const char* what;
  std::string assignments;
  std::string reads[3];  // KR-2400, KR-3400, KR-4400
};

std::string Read(const char* setting, long number, const std::string& value) {
  return std::string(setting) + " (" + std::to_string(number) + ") = " + value + "\n";
}
std::string ScanType(long v) { return Read("ScanType", 1300, std::to_string(v)); }
std::string XResolution(long v) { return Read("XResolution", 282, std::to_string(v)); }
std::string PageSize(const std::string& page) { return Read("PageSize", 1294, "\"" + page + "\""); }
std::string Gray() { return Read("BitsPerSample", 258, "8"); }
std::string DropoutColor(long v) { return Gray() + Read("DropoutColor", 1410, std::to_string(v)); }
std::string JpegQFactor(long v) { return Read("JpegQFactor", 5002, std::to_string(v)); }

const std::string kA4 = "A4 - 210 x 297 mm";
const std::string kLetter = "Letter - 8.5 x 11 in";

const Assignment kAssignments[] = {
    {"the feeder's resolution", "XResolution=1200", {XResolution(300), XResolution(600), XResolution(600)}},
    {"the flatbed's resolution",
     "ScanType=2 XResolution=1200",
     {ScanType(2) + XResolution(300), ScanType(2) + XResolution(600), ScanType(2) + XResolution(1200)}},
    {"a legal page in the feeder", "'PageSize=" + kLegal + "'", {PageSize(kLetter), PageSize(kLegal), PageSize(kLegal)}},
    {"an A4 page on the flatbed",
     "ScanType=2 'PageSize=" + kA4 + "'",
     {ScanType(2) + PageSize(kA4), ScanType(2) + PageSize(kLetter), ScanType(2) + PageSize(kA4)}},
    {"duplex", "ScanType=4", {ScanType(0), ScanType(4), ScanType(4)}},
    {"crop and deskew",
     "Crop=1 Deskew=0",
     {Read("Crop", 5718, "0") + Read("Deskew", 1110, "0"), Read("Crop", 5718, "1") + Read("Deskew", 1110, "1"),
      Read("Crop", 5718, "1") + Read("Deskew", 1110, "1")}},
    {"colour", "SamplesPerPixel=3", {Read("SamplesPerPixel", 277, "1"), Read("SamplesPerPixel", 277, "3"),
                                     Read("SamplesPerPixel", 277, "3")}},
    {"red dropout from gray", "BitsPerSample=8 DropoutColor=1",
     {DropoutColor(0), DropoutColor(1), DropoutColor(1)}},
    {"blue dropout from gray", "BitsPerSample=8 DropoutColor=3",
     {DropoutColor(0), DropoutColor(0), DropoutColor(3)}},
    {"the best JPEG quality", "BitsPerSample=8 JpegQFactor=100",
     {Gray() + JpegQFactor(90), Gray() + JpegQFactor(100), Gray() + JpegQFactor(100)}},
};

class ModelSettingsTest : public zeftest::ModelOnBusTest {};

TEST_F(ModelSettingsTest, AValueAModelCannotTakeReadsNarrowedToItsChoice) {
  const char* const models[] = {"KR-2400", "KR-3400", "KR-4400"};
  for (size_t m = 0; m < std::size(models); ++m) {
    StartModel(models[m]);
    for (const Assignment& a : kAssignments) {
      const ProgramRun run = RunZefhost("set --start " + a.assignments);
      EXPECT_EQ(run.exitCode, 0) << models[m] << ", " << a.what << "\n" << run.output;
      EXPECT_EQ(run.output, a.reads[m]) << models[m] << ", " << a.what;
    }
    sim_.reset();
  }
}

// A duplex scan asked of each model: the small one scans the fronts alone
// and the scanner never sees a duplex request it would refuse.
TEST_F(ModelSettingsTest, ADuplexScanOfTheSimplexModelScansTheFronts) {
  struct Case {
    const char* model;
    bool backs;
  };
  for (const Case& c : {Case{"KR-2400", false}, Case{"KR-3400", true}}) {
    SCOPED_TRACE(c.model);
    constexpr uint32_t kSheets = 2;
    StartModel(c.model, kSheets);
    const krvsim::Counters before = sim_->Scanner().CurrentCounters();
    const std::string out = root_.HostPath("out");
    const ProgramRun run = RunZefhost("scan --device '" + device_ + "' --source duplex --mode gray --resolution 100 -o '" +
                                      out + "/page-%04d-%s.tif'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (uint32_t sheet = 1; sheet <= kSheets; ++sheet) {
      const std::string stem = out + "/page-000" + std::to_string(sheet);
      EXPECT_TRUE(fs::exists(stem + "-front.tif")) << sheet << "\n" << run.output;
      EXPECT_EQ(fs::exists(stem + "-back.tif"), c.backs) << sheet;
    }
    const krvsim::Counters after = sim_->Scanner().CurrentCounters();
    EXPECT_EQ(after.duplex - before.duplex, c.backs ? kSheets : 0);
    EXPECT_EQ(after.simplex - before.simplex, c.backs ? 0 : kSheets);
    fs::remove_all(out);
    sim_.reset();
  }
}

}  // namespace
