// The capability fields and the parsing of the INFO and CAPA replies.
#include "device/krv400caps.h"

#include <algorithm>

#include "device/krv400.h"
#include "device/krv400tokens.h"

namespace {

// Sizes in the INFO reply are in hundredths of an inch.
constexpr long kHundredths = 100;
// The feeder minimum that the tag rules use when the scanner reports none:
// 3.94 by 5.83 inches.
const SDKRatC kFallbackMinWidth(197, 50);
// Both fallbacks are exact fractions, not rounded decimals: 197/50 is 3.94 and 583/100 is 5.83.
const SDKRatC kFallbackMinLength(583, 100);

constexpr std::string_view kProductToken = "#PRDh010";
constexpr std::string_view kFirmwareToken = "#VER";

bool Has(std::string_view reply, std::string_view token) { return reply.find(token) != std::string_view::npos; }

// Reads the values that follow a token: each of a fixed width, back to back.
class TokenValues {
 public:
  // A missing token leaves `at_` at npos. Callers test Found() before reading a value, because the
  // offset sum in operator[] would wrap round from npos.
  TokenValues(std::string_view reply, std::string_view token, size_t digits)
      : reply_(reply), at_(reply.find(token)), token_(token.size()), digits_(digits) {}

  bool Found() const { return at_ != std::string_view::npos; }
  // The value at `index` behind the token.
  long operator[](size_t index) const {
    // One value takes a leading character plus `digits_` digits. With an 8-character token at
    // offset 40 and 3 digits, value 0 starts at 48 and value 1 at 52.
    return DeviceTypedValue(reply_, at_ + token_ + index * (1 + digits_), digits_);
  }

 private:
  // Only a view: the reply text has to outlive this object.
  std::string_view reply_;
  size_t at_;
  size_t token_;
  size_t digits_;
};

TokenValues Wide(std::string_view reply, std::string_view token) {
  return TokenValues(reply, token, KRV_WIDE_VALUE_DIGITS);
}

TokenValues Short(std::string_view reply, std::string_view token) {
  return TokenValues(reply, token, KRV_SHORT_VALUE_DIGITS);
}

// A width and length in inches from two values in hundredths; false, and
// nothing read, when the token is missing.
bool ReadSize(std::string_view reply, std::string_view token, SDKRatC& width, SDKRatC& length) {
  // Both values are written or neither, so a caller never sees a new width beside an old length. A
  // value of 850 becomes 850/100, or 8.5 inches.
  const TokenValues values = Wide(reply, token);
  if (!values.Found()) return false;
  width = SDKRatC(values[0], kHundredths);
  length = SDKRatC(values[1], kHundredths);
  return true;
}

// The type of the fields picks the overload: this one stores whole numbers over 1, the one below
// stores plain integers.
void ReadPair(const TokenValues& values, SDKRatC& first, SDKRatC& second) {
  if (!values.Found()) return;
  first = SDKRatC(values[0], 1);
  second = SDKRatC(values[1], 1);
}

void ReadPair(const TokenValues& values, int32_t& first, int32_t& second) {
  if (!values.Found()) return;
  first = static_cast<int32_t>(values[0]);
  second = static_cast<int32_t>(values[1]);
}

void ReadResolution(std::string_view reply, std::string_view token, SDKRatC& resolution) {
  const TokenValues values = Wide(reply, token);
  if (values.Found()) resolution = SDKRatC(values[0], 1);
}

// The centre token wins if both are there. With neither the answer is KRV_ALIGN_NONE, so a parsed
// alignment is never left at its initial 0.
int32_t AlignmentOf(std::string_view reply, std::string_view centre, std::string_view left) {
  if (Has(reply, centre)) return KRV_ALIGN_CENTRE;
  if (Has(reply, left)) return KRV_ALIGN_LEFT;
  return KRV_ALIGN_NONE;
}

void SetIfPresent(std::string_view reply, std::string_view token, uint8_t& field) {
  if (Has(reply, token)) field = 1;
}

// 1 when the list that follows `list` holds `word`, else 0.
uint8_t Listed(std::string_view reply, std::string_view list, std::string_view word) {
  return KRV400DriverC::ReplySectionContains(reply, list, word) ? 1 : 0;
}

struct ListBit {
  std::string_view word;
  uint8_t bit;
};

// Bits are or-ed into what the field already holds. The array's length is deduced, so a table can
// grow without a count to keep in step.
template <size_t N>
void AddListedBits(std::string_view reply, std::string_view list, const ListBit (&bits)[N], uint8_t& field) {
  for (const ListBit& entry : bits)
    if (KRV400DriverC::ReplySectionContains(reply, list, entry.word)) field |= entry.bit;
}

constexpr ListBit kGammaModes[] = {{"UG10", KRV_GAMMA_UG10}, {"UG18", KRV_GAMMA_UG18}};
// Every list word is four characters, padded with spaces where shorter, and is searched for with
// its padding. A list with "RED " and "MONO" gives 1 | 8 = 9.
constexpr ListBit kGammaTables[] = {{"RED ", KRV_GAMMA_TABLE_RED},
                                    {"GRN ", KRV_GAMMA_TABLE_GREEN},
                                    {"BLU ", KRV_GAMMA_TABLE_BLUE},
                                    {"MONO", KRV_GAMMA_TABLE_MONO}};
constexpr ListBit kColourMatrices[] = {{"UNIT", KRV_MATRIX_UNIT}, {"UM08", KRV_MATRIX_UM08}, {"UM16", KRV_MATRIX_UM16}};
constexpr ListBit kFillColours[] = {{"WH  ", KRV_FILL_WHITE}, {"BK  ", KRV_FILL_BLACK}};

}  // namespace

void KRV400CapabilitiesC::ParseInfoReply(std::string_view reply) {
  SetIfPresent(reply, "#ADFTYPEFEED", feederPresent);
  SetIfPresent(reply, "#ADFFORDPF1N", feedOrder);
  feederAlignment = AlignmentOf(reply, "#ADFALGNCNTR", "#ADFALGNLEFT");
  ReadSize(reply, "#ADFAREA", feederAreaWidth, feederAreaLength);
  // The minimum in use follows the reported one only when the token is there; the reported pair
  // itself never receives the fallback.
  if (ReadSize(reply, "#ADFAMIN", feederMinWidth, feederMinLength)) {
    feederMinWidthInUse = feederMinWidth;
    feederMinLengthInUse = feederMinLength;
  }
  ReadSize(reply, "#ADFAMAX", feederMaxWidth, feederMaxLength);
  ReadResolution(reply, "#ADFRESO", feederMaxResolution);
  ReadPair(Wide(reply, "#ADFOVSN"), feederOverscan.first, feederOverscan.second);
  flatbedAlignment = AlignmentOf(reply, "#FB ALGNCNTR", "#FB ALGNLEFT");
  ReadSize(reply, "#FB AREA", flatbedAreaWidth, flatbedAreaLength);
  // This has to come after the copy above, or a reported 0 would overwrite the fallback. Each
  // dimension is tested alone: a reported 0 by 500 ends as 3.94 by 5.00 inches in use.
  if (feederMinWidthInUse.numerator == 0) feederMinWidthInUse = kFallbackMinWidth;
  if (feederMinLengthInUse.numerator == 0) feederMinLengthInUse = kFallbackMinLength;
  ReadResolution(reply, "#FB RESO", flatbedMaxResolution);
  ReadPair(Wide(reply, "#FB OVSN"), flatbedOverscan.first, flatbedOverscan.second);

  // The value behind the token is the length of the firmware text, and the text itself follows
  // that value.
  const TokenValues version = Short(reply, kFirmwareToken);
  if (version.Found()) {
    const size_t at = reply.find(kFirmwareToken) + kFirmwareToken.size() + KRV_SHORT_VALUE_SIZE;
    // The clamp comes before the cast because a negative length would turn into a huge size_t. A
    // length of 40 keeps 32 characters.
    const size_t count = static_cast<size_t>(std::clamp<long>(version[0], 0, KRV_FIRMWARE_MAX));
    // substr throws when it starts beyond the end, so a reply cut off before the text gives an
    // empty string. A text cut short is kept as far as it goes.
    firmware = std::string(at < reply.size() ? reply.substr(at, count) : std::string_view());
  }
  const TokenValues size = Wide(reply, "#DSZ");
  if (size.Found()) documentSize = static_cast<int32_t>(size[0]);
}

void KRV400CapabilitiesC::ParseCapaReply(std::string_view reply) {
  SetIfPresent(reply, "#ADFDPLX", duplex);
  SetIfPresent(reply, "ADFPEDT", paperEndDetection);
  SetIfPresent(reply, "#ADFDFL1DFL2", doubleFeedLevels);
  SetIfPresent(reply, "#ADFCRP ", crop);
  SetIfPresent(reply, "#ADFSKEW", deskew);
  // INFO uses the same two overscan tokens to carry the values; here their mere presence marks
  // overscan as supported.
  SetIfPresent(reply, "#ADFOVSN", feederOverscan.supported);
  SetIfPresent(reply, "#FB OVSN", flatbedOverscan.supported);

  constexpr std::string_view colours = "#COLLIST";
  // Words ending in 008 fill the fields named with 8; those ending in 001 fill `bitonal` and the
  // dropout fields named with 1.
  colour24 = Listed(reply, colours, "C024");
  gray8 = Listed(reply, colours, "M008");
  dropoutRed8 = Listed(reply, colours, "R008");
  dropoutGreen8 = Listed(reply, colours, "G008");
  dropoutBlue8 = Listed(reply, colours, "B008");
  bitonal = Listed(reply, colours, "M001");
  dropoutRed1 = Listed(reply, colours, "R001");
  dropoutGreen1 = Listed(reply, colours, "G001");
  dropoutBlue1 = Listed(reply, colours, "B001");
  constexpr std::string_view formats = "#FMTLIST";
  raw = Listed(reply, formats, "RAW ");
  jpeg = Listed(reply, formats, "JPG ");

  const TokenValues quality = Short(reply, "#JPGRANG");
  if (quality.Found()) {
    ReadPair(quality, jpegQualityMin, jpegQualityMax);
    // The default is the driver's constant, not a value from the reply, and it is set only along
    // with a reported range.
    jpegQualityDefault = KRV_JPEG_QUALITY_DEFAULT;
  }
  ReadPair(Short(reply, "#THRRANG"), thresholdMin, thresholdMax);
  AddListedBits(reply, "#GMMLIST", kGammaModes, gammaModes);
  AddListedBits(reply, "#GMTLIST", kGammaTables, gammaTables);
  AddListedBits(reply, "#CMXLIST", kColourMatrices, colourMatrixModes);
  ReadPair(Wide(reply, "#RSMRANG"), mainScanResolutionMin, mainScanResolutionMax);
  ReadPair(Wide(reply, "#RSSRANG"), subScanResolutionMin, subScanResolutionMax);
  ReadPair(Wide(reply, "#CRPRANG"), cropRangeMin, cropRangeMax);
  AddListedBits(reply, "#FLC", kFillColours, fillColours);
  ReadPair(Short(reply, "#FLARANG"), fillRangeMin, fillRangeMax);
}

std::string_view ProductNameOfInfoReply(std::string_view reply) {
  const size_t at = reply.find(kProductToken);
  if (at == std::string_view::npos) return {};
  // The token was found whole, so the start is at most the reply's length and substr cannot throw.
  // The result points into `reply` and is valid only as long as that text.
  return reply.substr(at + kProductToken.size(), KRV_PRODUCT_NAME_SIZE);
}
