// What the page start asks of the image stage: the pipe text, and the
// stage's settings as the run's snapshot holds them.
#include <gtest/gtest.h>

#include "include/sdkipstage.h"
#include "scan_test_support.h"

namespace {

using zeftest::LongTag;
using zeftest::TextTag;

// A device with the image-processing settings and the orientations.
class ProcessingDevice : public zeftest::ScanDevice {
 public:
  LongTag filterEnabled{*this, {0x1521, "FilterEnabled", {}}, {}, {0}};
  TextTag filterParameters{*this, {0x1520, "FilterParameters", {}}};
  // Five settings here carry the number 0, so the number cannot tell them apart.
  LongTag barcodeEnabled{*this, {0, "BarcodeEnabled", {}}, {}, {0}};
  TextTag barcodeParameters{*this, {0, "BarcodeParameters", {}}};
  LongTag barcodeTypes{*this, {1692, "BarcodeTypes", {}}, {}, {0}};
  LongTag deskew{*this, {0, "Deskew", {}}, {}, {0}};
  LongTag fillColor{*this, {0, "DeskewFillColor", {}}, {}, {0}};
  LongTag greyThreshold{*this, {0, "BlackBorderGreyThreshold", {}}, {}, {55}};
  LongTag scanOrientation{*this, {275, "ScanOrientation", {}}, {}, {1}};
  LongTag dataOrientation{*this, {276, "DataOrientation", {}}, {}, {1}};
};

class ImageStageSettings : public zeftest::ScanTestOf<ProcessingDevice> {
 protected:
  ImageStageSettings() { Start(); }
};

// Rotation and processing each add their part. Data orientations 2 and 4 give "ZEFROT,1", 3 gives
// plain "ZEFROT" and 1 nothing. The pair G42RUN|RUN2RAS comes with compression 4 when processing
// is on and nothing is rotated: deskew with orientation 4 has none. An ipLimited of 2 replaces the
// whole text.
TEST_F(ImageStageSettings, PipeTextFollowsProcessingOrientationAndCompression) {
  const struct {
    long deskew, orientation, compression, rotationAllowed, ipLimited;
    const char* spec;
  } cases[] = {
      {0, 1, 1, 1, 1, nullptr},
      {0, 2, 1, 1, 1, "ZEFROT,1"},
      {0, 3, 4, 1, 1, "ZEFROT"},
      {0, 2, 1, 0, 1, nullptr},  // rotation not allowed
      {1, 1, 1, 1, 1, "ZEFIP"},
      {1, 1, 4, 1, 1, "G42RUN|RUN2RAS|ZEFIP"},
      {1, 4, 4, 1, 1, "ZEFROT,1|ZEFIP"},
      {1, 4, 1, 1, 2, "fake pipe"},
  };
  for (const auto& c : cases) {
    device.deskew.SetLong(0, c.deskew);
    device.dataOrientation.SetLong(0, c.orientation);
    device.compression.SetLong(0, c.compression);
    device.GetCapabilities().areaFollowsOrientation = c.rotationAllowed;
    device.GetCapabilities().ipLimited = c.ipLimited;
    const char* spec = device.GetPipeSpec();
    if (c.spec)
      EXPECT_STREQ(spec, c.spec);
    else
      EXPECT_EQ(spec, nullptr) << spec;
  }
}

TEST_F(ImageStageSettings, StageSettingsAreTakenFromTheTags) {
  device.filterEnabled.SetLong(0, 1);
  device.filterParameters.SetAscii("Invert()");
  device.deskew.SetLong(0, 1);
  device.fillColor.SetLong(0, 1);
  // The count makes room for the indexes 0 to 2 before the loop fills them. The 0 at the end stays
  // in the snapshot as a value: {3, 8, 0}.
  device.barcodeTypes.SetCount(3);
  for (const auto& [i, id] : {std::pair<long, long>{0, 3}, {1, 8}, {2, 0}}) device.barcodeTypes.SetLong(i, id);
  device.PrepareImageStage();
  // Changed after the snapshot was taken: the settings have to hold a copy of the text, so that
  // the run goes on with "Invert()".
  device.filterParameters.SetAscii("changed later");
  const SDKImageStageSettingsC& s = device.GetImageStage().settings;
  EXPECT_TRUE(s.processingOn);
  EXPECT_EQ(s.filterEnabled, 1);
  EXPECT_EQ(s.filterParameters, "Invert()");
  EXPECT_EQ(s.barcodeEnabled, 0);
  EXPECT_EQ(s.barcodeTypes, (std::vector<long>{3, 8, 0}));
  EXPECT_EQ(s.geometry.deskew, 1);
  EXPECT_EQ(s.geometry.deskewFillColor, 1);
  EXPECT_EQ(s.geometry.deskewDirection, 0);
  EXPECT_EQ(s.geometry.greyThreshold, 55);
  EXPECT_EQ(s.geometry.colourThreshold, 97);  // the driver lacks it: the default
  EXPECT_EQ(s.geometry.greyContrast, 100);
}

}  // namespace

namespace {

TEST_F(ImageStageSettings, WithoutFiltersTheStageRunsOnAThreadOfItsOwn) {
  SDKQueueC first;
  EXPECT_EQ(device.BuildImageStage(&first), &first);  // no processing, upright: no stage
  device.deskew.SetLong(0, 1);
  // With deskew on, the stage puts a queue between itself and the host, so the returned queue
  // differs from the one the scan side fills.
  SDKQueueC* hostQueue = device.BuildImageStage(&first);
  ASSERT_NE(hostQueue, &first);
  first.Put(new SDKMsgWindowStartC(1));
  first.Put(new SDKMsgTagLongC(277, 1));
  first.Put(new SDKMsgErrorC(SDK_ERR_SIDE_ENDED));
  first.Put(new SDKMsgScanDoneC);
  // Thread up, start signalled, done awaited, then joined. The input is complete before that, down
  // to its scan-done, and the output is read only after the join, so the test sees no
  // half-finished run.
  device.StartImageStageThread();
  device.SignalImageStageStart();
  device.AwaitImageStageDone();
  device.JoinImageStageThread();
  std::vector<long> types;
  while (!hostQueue->IsEmpty()) {
    std::unique_ptr<SDKMsgC> msg(hostQueue->Get(0, nullptr, 0));
    types.push_back(msg->GetType());
  }
  // Only the types are compared, so this does not say which tag the one in the output is.
  EXPECT_EQ(types, (std::vector<long>{SDK_MSG_WINDOW_START, SDK_MSG_TAG_LONG, SDK_MSG_ERROR, SDK_MSG_SCAN_DONE}));
  EXPECT_TRUE(first.IsEmpty());
}

TEST_F(ImageStageSettings, WithFiltersTheStageIsTheGroupsMainFilter) {
  device.AddFilter(std::make_unique<CFilter>());
  device.deskew.SetLong(0, 1);
  // Counted after the pass-through filter went in, so that the one more below is the stage alone.
  const long before = device.GetFilterManager().Count();
  SDKQueueC* hostQueue = device.BuildImageStage(&device.GetScanQueue());
  EXPECT_EQ(device.GetFilterManager().Count(), before + 1);
  // The host reads from the tail of the filter group, and the link's output must be that same
  // queue.
  EXPECT_EQ(hostQueue, device.GetFilterManager().TailQueue());
  EXPECT_EQ(device.GetImageStage().output, hostQueue);
}

}  // namespace
