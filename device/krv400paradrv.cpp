// The scan parameter block from the driver's settings, sent before each
// scan. Runs on the scan thread, which reads the settings' scan snapshot.
#include <string>
#include <utility>

#include "device/krv400.h"
#include "framework/sdkcaps.h"
#include "framework/sdkrestags.h"

namespace {

// Copies the driver's settings into a plain structure, builds the parameter block from it and
// sends the block in one exchange. ReadParaInput does the reading of the settings, so the builder
// works on copied values and touches no setting itself. Settings that the block cannot carry, such
// as a gamma length out of range, throw before the exchange starts. An image kind that is neither
// bitonal nor gray counts as colour.
KRV400OutputC OutputOf(size_t kind) {
  if (kind == SDK_KIND_BITONAL) return KRV400OutputC::Bitonal;
  return kind == SDK_KIND_GRAY ? KRV400OutputC::Gray : KRV400OutputC::Colour;
}

SDKRatC RatOf(SDKTagBaseC& tag) {
  SDKRatC value;
  tag.GetRat(value, 0);
  return value;
}

}  // namespace

KRV400ParaInputC KRV400DriverC::ReadParaInput() {
  KRV400ParaInputC in;
  in.output = OutputOf(GetImageKind());
  in.scanType = ScanType.GetLong(0);
  in.doubleFeedDetection = DoubleFeedDetection.GetLong(0);
  in.dfDetectPaperThickness = DFDetectPaperThickness.GetLong(0);
  in.crop = Crop.GetLong(0);
  in.deskew = Deskew.GetLong(0);
  in.dropoutColor = DropoutColor.GetLong(0);
  in.brightnessAuto = BrightnessAuto.GetLong(0);
  in.contrastAuto = ContrastAuto.GetLong(0);
  in.uiAutoBrightnessContrast = UIAutoBrightnessContrast.GetLong(0);
  in.brightnessManual = BrightnessManual.GetLong(0);
  in.contrastManual = ContrastManual.GetLong(0);
  in.jpegQFactor = JpegQFactor.GetLong(0);
  in.threshold = Threshold.GetLong(0);
  in.gamma = Gamma.GetLong(0);
  in.scanAhead = ScanAhead.GetLong(0);
  // Gray first, as the block sends them: each channel's data and its length.
  const std::pair<SDKTagBaseC*, SDKTagBaseC*> gammaTables[KRV_GAMMA_CHANNELS] = {
      {&GammaDataGray, &GammaLengthGray},
      {&GammaDataRed, &GammaLengthRed},
      {&GammaDataGreen, &GammaLengthGreen},
      {&GammaDataBlue, &GammaLengthBlue},
  };
  for (size_t c = 0; c < KRV_GAMMA_CHANNELS; ++c) {
    const auto [data, lengthTag] = gammaTables[c];
    // A length the table cannot have would announce bytes that never come.
    const long length = lengthTag->GetLong(0);
    // Checked for each channel even when Gamma is 0, so a bad length stops the scan then too. A
    // length of 0 is allowed and leaves the channel empty, which HasUserGamma takes as not
    // supplied.
    if (length < 0 || length > static_cast<long>(KRV_GAMMA_TABLE_SIZE)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    for (long i = 0; i < length; ++i) in.userGamma[c].push_back(data->GetLong(i));
  }
  // The builder uses this one resolution for both directions and for turning the inch values into
  // pixels.
  in.xResolution = RatOf(XResolution);
  in.xPositionInch = RatOf(XPositionInch);
  in.yPositionInch = RatOf(YPositionInch);
  in.imageWidthInch = RatOf(ImageWidthInch);
  in.imageLengthInch = RatOf(ImageLengthInch);
  SDKFindPageDimensions(PageSize, &in.pageWidthInch, &in.pageLengthInch);
  in.pageOrientation = PageOrientation.GetLong(0);
  in.feedOrientation = FeedOrientation.GetLong(0);
  return in;
}

void KRV400DriverC::SendScanParameters() {
  const KRV400ParaInputC input = ReadParaInput();
  // The builder keeps references to both arguments, so `input` has to live until Build returns.
  const DeviceParaBlock block = KRV400ParaBuilderC(input, deviceCaps_).Build();
  std::string reply;
  Exchange(KRV_SESSION_SCAN, KRV_CMD_PARA, reply, block);
}
