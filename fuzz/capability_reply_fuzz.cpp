// Arbitrary bytes as INFO and CAPA replies: the capability fields keep
// their ranges, and texts taken from the reply keep their limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/krv400caps.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsFlag(uint8_t value) { return value == 0 || value == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  KRV400CapabilitiesC caps;
  caps.ParseInfoReply(reply);
  caps.ParseCapaReply(reply);
  // A second pass on top of the first, as a second start does.
  caps.ParseCapaReply(reply.substr(size / 2));
  Require(caps.firmware.size() <= KRV_FIRMWARE_MAX);
  Require(caps.feederAlignment >= KRV_ALIGN_CENTRE && caps.feederAlignment <= KRV_ALIGN_NONE);
  Require(caps.flatbedAlignment >= KRV_ALIGN_CENTRE && caps.flatbedAlignment <= KRV_ALIGN_NONE);
  Require(caps.feederMinWidthInUse.numerator != 0 && caps.feederMinLengthInUse.numerator != 0);
  Require(caps.gammaModes <= (KRV_GAMMA_UG10 | KRV_GAMMA_UG18));
  Require(caps.gammaTables <= 0x0F && caps.colourMatrixModes <= 0x07 && caps.fillColours <= 0x03);
  for (const uint8_t flag : {caps.feederPresent, caps.duplex, caps.colour24, caps.gray8, caps.bitonal, caps.raw,
                             caps.jpeg, caps.dropoutBlue8, caps.feederOverscan.supported})
    Require(IsFlag(flag));
  for (const SDKRatC* rational :
       {&caps.feederAreaWidth, &caps.flatbedAreaLength, &caps.feederMaxResolution, &caps.mainScanResolutionMax})
    Require(rational->denominator > 0);
  Require(ProductNameOfInfoReply(reply).size() <= KRV_PRODUCT_NAME_SIZE);
  return 0;
}
