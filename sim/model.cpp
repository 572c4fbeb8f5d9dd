#include "sim/model.h"

#include <algorithm>

#include "sim/typed_value.h"

namespace krvsim {
namespace {

const std::vector<std::string> kAllColours = {"C024", "M008", "M001", "R001", "G001", "B001", "R008", "G008", "B008"};

ScannerModel BaseModel() {
  ScannerModel m;
  m.firmware = "1.02";
  m.feederArea = {850, 1400};
  m.feederMin = {197, 291};
  m.feederMax = {850, 1400};
  m.feederMaxDpi = 600;
  m.flatbedArea = {850, 1170};
  m.flatbedMaxDpi = 1200;
  m.colours = kAllColours;
  m.formats = {"RAW ", "JPG "};
  m.jpegQuality = {1, 100};
  m.threshold = {0, 255};
  m.gammaTables = {"MONO", "RED ", "GRN ", "BLU "};
  m.mainResolution = {50, 1200};
  return m;
}

std::vector<ScannerModel> MakeModels() {
  ScannerModel kr2400 = BaseModel();
  kr2400.number = 150;
  kr2400.product = "KR-2400";
  kr2400.counters = {1520, 20480, 6115, 26595};

  ScannerModel kr3400 = BaseModel();
  kr3400.number = 151;
  kr3400.product = "KR-3400";
  kr3400.counters = {3310, 41200, 17750, 58950};

  ScannerModel kr4400 = BaseModel();
  kr4400.number = 152;
  kr4400.product = "KR-4400";
  kr4400.firmware = "2.10";
  kr4400.feedOrder = true;
  kr4400.flatbedAlignment = Alignment::kLeft;
  kr4400.paperEndDetection = true;
  kr4400.gammaModes = {"UG10", "UG18"};
  kr4400.matrixModes = {"UNIT", "UM08"};
  kr4400.subResolution = Range{50, 1200};
  kr4400.counters = {845, 12030, 9902, 21932};
  return {kr2400, kr3400, kr4400};
}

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
