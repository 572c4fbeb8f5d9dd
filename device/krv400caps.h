// What the scanner says it can do: the capability fields that the INFO
// and CAPA replies fill. The tag rules, the parameter block and the paper
// check read them.
//
// Both replies are token texts: a token found anywhere in the reply sets
// its fields, a token that is missing leaves them as they are. Presence
// fields are set to 1 and never cleared, bit fields only gain bits, list
// word fields are 1 or 0 after every parse, and value and range fields are
// written only when their token is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "include/sdktype.h"

// Feeder and flatbed alignment.
constexpr int32_t KRV_ALIGN_CENTRE = 1;
constexpr int32_t KRV_ALIGN_LEFT = 2;
constexpr int32_t KRV_ALIGN_NONE = 3;

// Bits of the gamma mode, gamma table, colour matrix and fill colour fields.
constexpr uint8_t KRV_GAMMA_UG10 = 1;
constexpr uint8_t KRV_GAMMA_UG18 = 2;
constexpr uint8_t KRV_GAMMA_TABLE_RED = 1;
constexpr uint8_t KRV_GAMMA_TABLE_GREEN = 2;
constexpr uint8_t KRV_GAMMA_TABLE_BLUE = 4;
constexpr uint8_t KRV_GAMMA_TABLE_MONO = 8;
constexpr uint8_t KRV_MATRIX_UNIT = 1;
constexpr uint8_t KRV_MATRIX_UM08 = 2;
constexpr uint8_t KRV_MATRIX_UM16 = 4;
constexpr uint8_t KRV_FILL_WHITE = 1;
constexpr uint8_t KRV_FILL_BLACK = 2;

// The JPEG quality the scanner defaults to.
constexpr int32_t KRV_JPEG_QUALITY_DEFAULT = 85;
// The longest firmware text kept.
constexpr size_t KRV_FIRMWARE_MAX = 32;
// The product name's length in the INFO reply.
constexpr size_t KRV_PRODUCT_NAME_SIZE = 16;

struct KRV400OverscanC {
  uint8_t supported = 0;
  SDKRatC first;
  SDKRatC second;
};

struct KRV400CapabilitiesC {
  // ---- From INFO ----
  uint8_t feederPresent = 0;
  uint8_t feedOrder = 0;
  SDKRatC feederMaxResolution;
  SDKRatC flatbedMaxResolution;
  // Areas and sizes in inches.
  SDKRatC feederAreaWidth;
  SDKRatC feederAreaLength;
  // The feeder minimum as the scanner reports it, and as the tag rules use
  // it (with a fallback when the scanner reports none).
  SDKRatC feederMinWidth;
  SDKRatC feederMinLength;
  SDKRatC feederMinWidthInUse;
  SDKRatC feederMinLengthInUse;
  SDKRatC feederMaxWidth;
  SDKRatC feederMaxLength;
  SDKRatC flatbedAreaWidth;
  SDKRatC flatbedAreaLength;
  int32_t feederAlignment = 0;
  int32_t flatbedAlignment = 0;
  int32_t documentSize = 0;
  std::string firmware;
  // ---- From INFO (values) and CAPA (support) ----
  KRV400OverscanC feederOverscan;
  KRV400OverscanC flatbedOverscan;
  // ---- From CAPA ----
  uint8_t duplex = 0;
  uint8_t paperEndDetection = 0;
  uint8_t doubleFeedLevels = 0;
  uint8_t crop = 0;
  uint8_t deskew = 0;
  uint8_t colour24 = 0;
  uint8_t gray8 = 0;
  uint8_t bitonal = 0;
  uint8_t dropoutRed1 = 0;
  uint8_t dropoutGreen1 = 0;
  uint8_t dropoutBlue1 = 0;
  uint8_t dropoutRed8 = 0;
  uint8_t dropoutGreen8 = 0;
  uint8_t dropoutBlue8 = 0;
  uint8_t raw = 0;
  uint8_t jpeg = 0;
  int32_t jpegQualityMin = 0;
  int32_t jpegQualityMax = 0;
  int32_t jpegQualityDefault = 0;
  int32_t thresholdMin = 0;
  int32_t thresholdMax = 0;
  uint8_t gammaModes = 0;
  uint8_t gammaTables = 0;
  uint8_t colourMatrixModes = 0;
  SDKRatC mainScanResolutionMin;
  SDKRatC mainScanResolutionMax;
  SDKRatC subScanResolutionMin;
  SDKRatC subScanResolutionMax;
  int32_t cropRangeMin = 0;
  int32_t cropRangeMax = 0;
  uint8_t fillColours = 0;
  int32_t fillRangeMin = 0;
  int32_t fillRangeMax = 0;

  void ParseInfoReply(std::string_view reply);
  void ParseCapaReply(std::string_view reply);
};

// The product name of an INFO reply: the characters after "#PRDh010", at
// most KRV_PRODUCT_NAME_SIZE of them; empty when the token is missing.
std::string_view ProductNameOfInfoReply(std::string_view reply);
