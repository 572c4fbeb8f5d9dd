// The three scanner models: what each one tells the driver in its INFO and
// CAPA replies and its INQUIRY data, and the limits it holds a scan to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bytes.h"
#include "sim/counters.h"

namespace krvsim {

// A page size in hundredths of an inch.
struct Area100 {
  uint32_t width = 0;
  uint32_t length = 0;
};

struct Range {
  uint32_t min = 0;
  uint32_t max = 0;
  bool Holds(uint32_t value) const { return value >= min && value <= max; }
};

enum class Alignment { kNone, kCentre, kLeft };

struct ScannerModel {
  uint32_t number = 0;         // 150, 151, 152
  std::string product;         // "KR-3400"
  std::string firmware;        // "1.02"
  // INFO: the feeder and the flatbed.
  bool feeder = true;
  bool feedOrder = false;
  Alignment feederAlignment = Alignment::kCentre;
  Alignment flatbedAlignment = Alignment::kNone;
  Area100 feederArea;
  Area100 feederMin;
  Area100 feederMax;
  uint32_t feederMaxDpi = 0;
  bool flatbed = true;
  Area100 flatbedArea;
  uint32_t flatbedMaxDpi = 0;
  // CAPA: options, lists and ranges.
  bool duplex = true;
  bool paperEndDetection = false;
  bool doubleFeedLevels = true;
  bool crop = true;
  bool deskew = true;
  std::vector<std::string> colours;      // "C024", "M008", ...
  std::vector<std::string> formats;      // "RAW ", "JPG "
  Range jpegQuality;
  Range threshold;
  std::vector<std::string> gammaModes;   // "UG10", "UG18"
  std::vector<std::string> gammaTables;  // "MONO", "RED ", "GRN ", "BLU "
  std::vector<std::string> matrixModes;  // "UNIT", "UM08", "UM16"
  Range mainResolution;
  std::optional<Range> subResolution;
  // Consumable counters at power-on.
  Counters counters;
};

// The model of that product name ("KR-4400"), or nothing.
const ScannerModel* FindModel(std::string_view product);
// Every model, in model-number order.
const std::vector<ScannerModel>& AllModels();

// The data blocks of the INFO and CAPA replies.
std::string InfoReply(const ScannerModel& model);
std::string CapaReply(const ScannerModel& model);

// 36 bytes of standard INQUIRY data. The driver's inquiry template asks for
// 0x20 at bytes 0, 8-12 and 16-21, so the vendor field starts blank and the
// product name stands after six blanks.
Bytes InquiryData(const ScannerModel& model);

bool Lists(const std::vector<std::string>& list, std::string_view word);

}  // namespace krvsim
