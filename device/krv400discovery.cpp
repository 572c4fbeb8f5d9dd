// Capability discovery: the model check and the capabilities read from the
// scanner's INFO and CAPA replies when the host starts the driver, and what
// the capability table takes from them. Host thread.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "device/krv400.h"
#include "framework/sdkridevar.h"
#include "include/sdk.h"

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
constexpr long kKeyBitonal = 1000;
constexpr long kKeyGray = 1100;
constexpr long kKeyGrayJpeg = 1104;
constexpr long kKeyGrayDepth = 1105;
constexpr long kKeyColour = 1200;
constexpr long kKeyColourJpeg = 1204;
constexpr long kKeyColourDepth = 1205;
constexpr long kKeySources = 11100;
constexpr long kKeyFlatbedLength = static_cast<int32_t>(SDK_DEF_TEXT | 15000u);

constexpr long kDepth = 0x80;
constexpr long kJpegSupported = 0x41;
// Scan sources: the flatbed only; with a feeder; with a duplex feeder.
constexpr long kSourcesFlatbed = 1;
constexpr long kSourcesFeeder = 0x43D;
constexpr long kSourcesDuplexFeeder = 0x4BD;

constexpr const char* kWaitCancelToFinishKey = "WaitTimeBetweenCANandFIN";
constexpr const char* kWaitCountersToFinishKey = "WaitTimeBetweenRESAandFIN";

// The capability table and the flatbed length text that key 15000 points
// at are process-wide; the driver start writes them on a host thread, and
// this lock keeps two instances started at once apart.
std::mutex tableWrites;
char flatbedLengthText[32];

// A wait time of the settings file; a negative one is taken as the default.
long WaitTime(const std::string& section, const char* key, long defaultValue) {
  const long value = RidevarGetInt(section.c_str(), key, defaultValue);
  return value < 0 ? defaultValue : value;
}

}  // namespace

bool KRV400DriverC::IdentifyModel(long model) {
  if (!GetImageHelperLib()) SetImageHelperLib(CreateImageHelperLib());
  std::string name(KRV_PRODUCT_NAME_SIZE, '\0');
  ReadModelName(name);
  const auto expected = std::find_if(std::begin(kModelNames), std::end(kModelNames),
                                     [model](const ModelName& entry) { return entry.model == model; });
  const bool same = expected != std::end(kModelNames) && name == expected->name;
  if (same) modelName_ = name;
  SendFinish();
  return same;
}

void KRV400DriverC::ReadModelName(std::string& name) {
  if (GetStateFlag()) {
    capabilities_.feederPresent = 1;
    capabilities_.duplex = 1;
    capabilities_.firmware = "SIMU";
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
  capabilities_.ParseInfoReply(reply);
  Command(KRV_SESSION_SCAN, KRV_CMD_CAPA, reply);
  capabilities_.ParseCapaReply(reply);
}

void KRV400DriverC::InitCapabilities(long model) {
  SDKDefValuesC table(GetConfigRecords(), model);
  if (GetStateFlag()) {
    const std::lock_guard<std::mutex> guard(tableWrites);
    table.SetLong(kKeyBitonal, 1, false);
    table.SetLong(kKeyGray, 1, false);
    table.SetLong(kKeyGrayDepth, kDepth, false);
    table.SetLong(kKeyColour, 1, false);
    table.SetLong(kKeyColourDepth, kDepth, false);
    return;
  }
  QueryCapabilities();
  const KRV400CapabilitiesC& caps = capabilities_;
  {
    const std::lock_guard<std::mutex> guard(tableWrites);
    table.SetLong(kKeyBitonal, caps.bitonal ? 1 : 0, false);
    table.SetLong(kKeyGray, caps.gray8 ? 1 : 0, false);
    table.SetLong(kKeyGrayDepth, caps.gray8 ? kDepth : 0, false);
    table.SetLong(kKeyColour, caps.colour24 ? 1 : 0, false);
    table.SetLong(kKeyColourDepth, caps.colour24 ? kDepth : 0, false);
    if (caps.flatbedAreaLength.numerator != 0) {
      const long inches = caps.flatbedAreaLength.ToLong();
      const long hundredths = caps.flatbedAreaLength.Subtract(SDKRatC(inches)).Multiply(SDKRatC(100)).ToLong();
      std::snprintf(flatbedLengthText, sizeof flatbedLengthText, "%ld.%02ld", inches, hundredths);
      table.SetLong(kKeyFlatbedLength, reinterpret_cast<long>(flatbedLengthText), false);
    }
    const long sources = !caps.feederPresent ? kSourcesFlatbed : caps.duplex ? kSourcesDuplexFeeder : kSourcesFeeder;
    table.SetLong(kKeySources, sources, false);
    if (caps.jpeg) {
      table.SetLong(kKeyColourJpeg, kJpegSupported, false);
      table.SetLong(kKeyGrayJpeg, kJpegSupported, false);
    }
  }
  ReadWaitTimes();
  SendFinish();
}

void KRV400DriverC::ReadWaitTimes() {
  const std::string section = GetModuleBaseName();
  waitCancelToFinish_ = WaitTime(section, kWaitCancelToFinishKey, KRV_WAIT_CANCEL_TO_FINISH_DEFAULT);
  waitCountersToFinish_ = WaitTime(section, kWaitCountersToFinishKey, KRV_WAIT_COUNTERS_TO_FINISH_DEFAULT);
}
