// The pipe text: whether a scan run needs the image-processing stage, and
// what the kit's pipe does for it.
#include "framework/sdkdrvr.h"

namespace {
constexpr long kCompressionG4 = 4;
constexpr long kFakePipe = 2;
constexpr long kUpright = 1;
}  // namespace

// Without a compression tag the result is 1, which both callers treat as not G4.
long SDKDriverBaseC::GetPipeCompression() {
  SDKTagBaseC* compressionTag = GetStartTag(SDKStartTag::Compression);
  return compressionTag ? compressionTag->GetLong(0) : 1;
}

const char* SDKDriverBaseC::RotationPipeSpec(bool rotationAllowed) {
  // Where rotation is not allowed the image counts as upright, so the result is null whatever the
  // orientation.
  const long orientation = rotationAllowed ? GetTotalOrientation() : kUpright;
  if (orientation == kUpright) return nullptr;
  return GetPipeCompression() == kCompressionG4 ? "ZEFROT" : "ZEFROT,1";
}

const char* SDKDriverBaseC::GetPipeSpec() {
  const bool rotationAllowed = GetCapabilities().areaFollowsOrientation != 0;
  if (!IsImageProcessingOn()) return RotationPipeSpec(rotationAllowed);
  // Tested before the orientation, so this text wins even for a turned image.
  if (GetCapabilities().ipLimited == kFakePipe) return "fake pipe";
  if (rotationAllowed && GetTotalOrientation() != kUpright) return "ZEFROT,1|ZEFIP";
  // Compression decides only here, once the image counts as upright; with processing on, a turned
  // one has already returned.
  return GetPipeCompression() == kCompressionG4 ? "G42RUN|RUN2RAS|ZEFIP" : "ZEFIP";
}
