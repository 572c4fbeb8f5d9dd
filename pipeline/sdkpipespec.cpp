// The pipe text: whether a scan run needs the image-processing stage, and
// what the kit's pipe does for it.
#include "framework/sdkdrvr.h"

namespace {
constexpr long kCompressionG4 = 4;
constexpr long kFakePipe = 2;
}  // namespace

const char* SDKDriverBaseC::GetPipeSpec() {
  const long orientation = GetCapabilities().areaFollowsOrientation == 0 ? 1 : GetTotalOrientation();
  SDKTagBaseC* compressionTag = GetStartTag(SDKStartTag::Compression);
  const long compression = compressionTag ? compressionTag->GetLong(0) : 1;
  if (IsImageProcessingOn()) {
    if (GetCapabilities().ipLimited == kFakePipe) return "fake pipe";
    if (orientation != 1) return "ZEFROT,1|ZEFIP";
    return compression == kCompressionG4 ? "G42RUN|RUN2RAS|ZEFIP" : "ZEFIP";
  }
  if (orientation == 1) return nullptr;
  return compression == kCompressionG4 ? "ZEFROT" : "ZEFROT,1";
}

