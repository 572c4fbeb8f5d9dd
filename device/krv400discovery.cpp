// Capability discovery: the model check and the capabilities read from the
// scanner's INFO and CAPA replies when the host starts the driver, and what
// the capability table takes from them. Host thread.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <mutex>

#include "device/krv400.h"
#include "framework/sdkridevar.h"
#include "include/sdk.h"
#include "include/sdkdef.h"

namespace {

// The product names of the models in the INFO reply: blank-padded.
struct ModelName {
  long model;
  std::string_view name;
};
constexpr ModelName kModelNames[] = {
    {KRV_MODEL_2400, "KR-2400         "},
    {KRV_MODEL_3400, "KR-3400         "},
    {KRV_MODEL_4400, "KR-4400         "},
};
static_assert(kModelNames[0].name.size() == KRV_PRODUCT_NAME_SIZE);

// Capability table keys that the start writes.
constexpr long kKeyBitonal = SDK_CAP_BITONAL.key;
constexpr long kKeyGray = SDK_CAP_GRAY.key;
constexpr long kKeyGrayCompressions = SDK_CAP_COMPRESSIONS.key + SDK_CAP_KIND_STEP;
constexpr long kKeyGrayDepths = SDK_CAP_GRAY_DEPTHS.key;
constexpr long kKeyColour = SDK_CAP_COLOUR.key;
constexpr long kKeyColourCompressions = SDK_CAP_COMPRESSIONS.key + 2 * SDK_CAP_KIND_STEP;
constexpr long kKeyColourDepths = SDK_CAP_COLOUR_DEPTHS.key;
constexpr long kKeySources = SDK_CAP_SOURCE_FLAGS.key;
constexpr long kKeyPlatenLength = static_cast<int32_t>(SDK_DEF_TEXT | static_cast<uint32_t>(SDK_CAP_PLATEN_LENGTH.key));

// 8 bits per sample.
constexpr long kDepth8 = 0x80;
// The scanner sends JPEG besides uncompressed data.
constexpr long kJpegSupported = 0x41;
// Scan sources: the flatbed only; with a feeder; with a duplex feeder.
constexpr long kSourcesFlatbed = 1;
constexpr long kSourcesFeeder = 0x43D;
constexpr long kSourcesDuplexFeeder = 0x4BD;

constexpr const char* kWaitCancelToFinishKey = "WaitTimeBetweenCANandFIN";
constexpr const char* kWaitCountersToFinishKey = "WaitTimeBetweenRESAandFIN";

// The capability table and the platen length texts that its keys point at
// are process-wide; the driver start writes them on a host thread, and this
// lock keeps two instances started at once apart. One text per model
// section, so that two instances driving two models each keep their own
// (a map's entries never move).
std::mutex tableWrites;
std::map<long, std::array<char, 32>> platenLengthTexts;

// A wait time of the settings file; a negative one is taken as the default.
long WaitTime(const std::string& section, const char* key, long defaultValue) {
  const long value = RidevarGetInt(section.c_str(), key, defaultValue);
  return value < 0 ? defaultValue : value;
}

}  // namespace

bool KRV400DriverC::IdentifyModel(const char*) {
  const long model = GetModelId();
  if (!GetImageHelperLib()) SetImageHelperLib(CreateImageHelperLib(*this));
  std::string name(KRV_PRODUCT_NAME_SIZE, '\0');
  ReadModelName(name);
  const auto expected = std::find_if(std::begin(kModelNames), std::end(kModelNames),
                                     [model](const ModelName& entry) { return entry.model == model; });
  const bool same = expected != std::end(kModelNames) && name == expected->name;
  if (same) scannerModel_ = name;
  SendFinish();
  return same;
}

void KRV400DriverC::ReadModelName(std::string& name) {
  if (GetStateFlag()) {
    deviceCaps_.feederPresent = 1;
    deviceCaps_.duplex = 1;
    deviceCaps_.firmware = "SIMU";
    return;
  }
  std::string reply;
  Command(KRV_SESSION_SCAN, KRV_CMD_INFO, reply);
  const std::string_view product = ProductNameOfInfoReply(reply);
  std::copy_n(product.begin(), std::min(product.size(), name.size()), name.begin());
}

void KRV400DriverC::QueryCapabilities() {
  std::string reply;
  Command(KRV_SESSION_SCAN, KRV_CMD_INFO, reply);
  deviceCaps_.ParseInfoReply(reply);
  Command(KRV_SESSION_SCAN, KRV_CMD_CAPA, reply);
  deviceCaps_.ParseCapaReply(reply);
}

void KRV400DriverC::InitCapabilities() {
  SDKDefValuesC table = ModelCapabilities();
  if (GetStateFlag()) {
    {
      const std::lock_guard<std::mutex> guard(tableWrites);
      table.SetLong(kKeyBitonal, 1, false);
      table.SetLong(kKeyGray, 1, false);
      table.SetLong(kKeyGrayDepths, kDepth8, false);
      table.SetLong(kKeyColour, 1, false);
      table.SetLong(kKeyColourDepths, kDepth8, false);
    }
    SDKDriverBaseC::InitCapabilities();
    return;
  }
  QueryCapabilities();
  const KRV400CapabilitiesC& caps = deviceCaps_;
  {
    const std::lock_guard<std::mutex> guard(tableWrites);
    table.SetLong(kKeyBitonal, caps.bitonal ? 1 : 0, false);
    table.SetLong(kKeyGray, caps.gray8 ? 1 : 0, false);
    table.SetLong(kKeyGrayDepths, caps.gray8 ? kDepth8 : 0, false);
    table.SetLong(kKeyColour, caps.colour24 ? 1 : 0, false);
    table.SetLong(kKeyColourDepths, caps.colour24 ? kDepth8 : 0, false);
    if (caps.flatbedAreaLength.numerator != 0) {
      const long inches = caps.flatbedAreaLength.ToLong();
      const long hundredths = caps.flatbedAreaLength.Subtract(SDKRatC(inches)).Multiply(SDKRatC(100)).ToLong();
      std::array<char, 32>& text = platenLengthTexts[GetModelId()];
      std::snprintf(text.data(), text.size(), "%ld.%02ld", inches, hundredths);
      table.SetLong(kKeyPlatenLength, reinterpret_cast<long>(text.data()), false);
    }
    const long sources = !caps.feederPresent ? kSourcesFlatbed : caps.duplex ? kSourcesDuplexFeeder : kSourcesFeeder;
    table.SetLong(kKeySources, sources, false);
    if (caps.jpeg) {
      table.SetLong(kKeyColourCompressions, kJpegSupported, false);
      table.SetLong(kKeyGrayCompressions, kJpegSupported, false);
    }
  }
  SDKDriverBaseC::InitCapabilities();
  // The scan area the settings keep to is the feeder's.
  SDKCapabilitiesC& area = GetCapabilities();
  area.minWidth = caps.feederMinWidth;
  area.minLength = caps.feederMinLength;
  area.maxWidth = caps.feederMaxWidth;
  area.maxLength = caps.feederMaxLength;
  ReadWaitTimes();
  SendFinish();
}

void KRV400DriverC::ReadWaitTimes() {
  const std::string section = GetModuleBaseName();
  waitCancelToFinish_ = WaitTime(section, kWaitCancelToFinishKey, KRV_WAIT_CANCEL_TO_FINISH_DEFAULT);
  waitCountersToFinish_ = WaitTime(section, kWaitCountersToFinishKey, KRV_WAIT_COUNTERS_TO_FINISH_DEFAULT);
}
