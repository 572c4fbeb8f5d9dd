#include "sim/model.h"

#include <algorithm>

#include "sim/typed_value.h"

namespace krvsim {
namespace {

const std::vector<std::string> kAllColours = {"C024", "M008", "M001", "R001", "G001", "B001", "R008", "G008", "B008"};
const std::vector<std::string> kAllGammaTables = {"MONO", "RED ", "GRN ", "BLU "};

// The top model: a duplex feeder of legal pages, a letter-sized flatbed of
// 1200 dpi, every colour format, gamma and colour matrix modes.
ScannerModel TopModel() {
  ScannerModel m;
  m.number = 152;
  m.product = "KR-4400";
  m.firmware = "2.10";
  m.feedOrder = true;
  m.flatbedAlignment = Alignment::kLeft;
  m.feederArea = {850, 1400};
  m.feederMin = {197, 291};
  m.feederMax = {850, 1400};
  m.feederMaxDpi = 600;
  m.flatbedArea = {850, 1170};
  m.flatbedMaxDpi = 1200;
  m.paperEndDetection = true;
  m.colours = kAllColours;
  m.formats = {"RAW ", "JPG "};
  m.jpegQuality = {1, 100};
  m.threshold = {0, 255};
  m.gammaModes = {"UG10", "UG18"};
  m.gammaTables = kAllGammaTables;
  m.matrixModes = {"UNIT", "UM08"};
  m.mainResolution = {50, 1200};
  m.subResolution = Range{50, 1200};
  m.counters = {845, 12030, 9902, 21932};
  return m;
}

// The middle model: the top model's duplex feeder with a letter-sized
// flatbed (8.5 x 11 inches) of 600 dpi; gray drops out red only; no gamma
// or colour matrix modes.
ScannerModel MiddleModel() {
  ScannerModel m = TopModel();
  m.number = 151;
  m.product = "KR-3400";
  m.firmware = "1.02";
  m.feedOrder = false;
  m.flatbedAlignment = Alignment::kNone;
  m.flatbedArea = {850, 1100};
  m.flatbedMaxDpi = 600;
  m.paperEndDetection = false;
  m.colours = {"C024", "M008", "M001", "R001", "G001", "B001", "R008"};
  m.gammaModes = {};
  m.matrixModes = {};
  m.mainResolution = {50, 600};
  m.subResolution = std::nullopt;
  m.counters = {3310, 41200, 17750, 58950};
  return m;
}

// The small model: a simplex feeder of pages up to 8.5 x 11.7 inches and
// a flatbed of that size, both at 300 dpi; black and white and gray only
// (so the gray table alone), red dropout for black and white; no crop,
// deskew or double-feed levels. Every model takes the tables of its
// colours: the driver sends its tone curve in them.
ScannerModel SmallModel() {
  ScannerModel m = TopModel();
  m.number = 150;
  m.product = "KR-2400";
  m.firmware = "1.02";
  m.feedOrder = false;
  m.flatbedAlignment = Alignment::kNone;
  m.feederArea = {850, 1170};
  m.feederMax = {850, 1170};
  m.feederMaxDpi = 300;
  m.flatbedMaxDpi = 300;
  m.duplex = false;
  m.paperEndDetection = false;
  m.doubleFeedLevels = false;
  m.crop = false;
  m.deskew = false;
  m.colours = {"M008", "M001", "R001"};
  m.jpegQuality = {10, 90};
  m.threshold = {1, 255};
  m.gammaModes = {};
  m.gammaTables = {"MONO"};
  m.matrixModes = {};
  m.mainResolution = {50, 300};
  m.subResolution = std::nullopt;
  m.counters = {1520, 20480, 6115, 26595};
  return m;
}

std::vector<ScannerModel> MakeModels() { return {SmallModel(), MiddleModel(), TopModel()}; }

std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string AreaValues(const Area100& area) { return LongDecimal(area.width) + LongDecimal(area.length); }

std::string Words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += w;
  return text;
}

std::string AlignmentToken(std::string_view unit, Alignment alignment) {
  switch (alignment) {
    case Alignment::kCentre:
      return std::string(unit) + "ALGNCNTR";
    case Alignment::kLeft:
      return std::string(unit) + "ALGNLEFT";
    case Alignment::kNone:
      break;
  }
  return {};
}

}  // namespace

const std::vector<ScannerModel>& AllModels() {
  // Built once and never changed, so every thread may read it.
  static const std::vector<ScannerModel> models = MakeModels();
  return models;
}

const ScannerModel* FindModel(std::string_view product) {
  for (const ScannerModel& m : AllModels()) {
    if (m.product == product) return &m;
  }
  return nullptr;
}

bool Lists(const std::vector<std::string>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::string InfoReply(const ScannerModel& m) {
  std::string text = "#PRDh010" + Padded(m.product, 16);
  text += "#VER" + ShortHex(static_cast<uint32_t>(m.firmware.size())) + m.firmware;
  if (m.feeder) {
    text += "#ADFTYPEFEED";
    if (m.feedOrder) text += "#ADFFORDPF1N";
    text += AlignmentToken("#ADF", m.feederAlignment);
    text += "#ADFAREA" + AreaValues(m.feederArea);
    text += "#ADFAMIN" + AreaValues(m.feederMin);
    text += "#ADFAMAX" + AreaValues(m.feederMax);
    text += "#ADFRESO" + LongDecimal(m.feederMaxDpi);
  }
  if (m.flatbed) {
    text += AlignmentToken("#FB ", m.flatbedAlignment);
    text += "#FB AREA" + AreaValues(m.flatbedArea);
    text += "#FB RESO" + LongDecimal(m.flatbedMaxDpi);
  }
  return text;
}

std::string CapaReply(const ScannerModel& m) {
  std::string text;
  if (m.duplex) text += "#ADFDPLX";
  if (m.paperEndDetection) text += "#ADFPEDT";
  if (m.doubleFeedLevels) text += "#ADFDFL1DFL2";
  if (m.crop) text += "#ADFCRP ";
  if (m.deskew) text += "#ADFSKEW";
  text += "#COLLIST" + Words(m.colours);
  text += "#FMTLIST" + Words(m.formats);
  text += "#JPGRANG" + ShortDecimal(m.jpegQuality.min) + ShortDecimal(m.jpegQuality.max);
  text += "#THRRANG" + ShortDecimal(m.threshold.min) + ShortDecimal(m.threshold.max);
  if (!m.gammaModes.empty()) text += "#GMMLIST" + Words(m.gammaModes);
  if (!m.gammaTables.empty()) text += "#GMTLIST" + Words(m.gammaTables);
  if (!m.matrixModes.empty()) text += "#CMXLIST" + Words(m.matrixModes);
  text += "#RSMRANG" + LongDecimal(m.mainResolution.min) + LongDecimal(m.mainResolution.max);
  if (m.subResolution) text += "#RSSRANG" + LongDecimal(m.subResolution->min) + LongDecimal(m.subResolution->max);
  return text;
}

Bytes InquiryData(const ScannerModel& m) {
  Bytes data(36, ' ');
  data[0] = 0x20;
  for (size_t i = 1; i < 8; ++i) data[i] = 0;
  data[2] = 0x02;     // SCSI-2
  data[3] = 0x02;     // response data format
  data[4] = 36 - 5;   // additional length
  const std::string product = "      " + m.product;
  std::copy(product.begin(), product.begin() + std::min<size_t>(product.size(), 16), data.begin() + 16);
  std::copy(m.firmware.begin(), m.firmware.begin() + std::min<size_t>(m.firmware.size(), 4), data.begin() + 32);
  return data;
}

}  // namespace krvsim
