// The device's preview function and its session: the preview page is
// scanned at preview settings through the instance's own record into a kit
// image, which goes to the preview window with its callback; every setting
// and the driver's next module are as they were afterwards, and a failure
// leaves no image and no callback.
//
// The host here is the test: the instance's own record reaches the driver's
// dispatcher, except for the transfer's level and data messages, which the
// test answers itself as a scanner-less host would.
#include <gtest/gtest.h>

#include <vector>

#include "device/krv400.h"
#include "device/krv400preview.h"
#include "device/started_driver.h"
#include "framework/test_tags.h"
#include "kit/lk1.h"
#include "support/temp_root.h"
#include "win32/memory.h"

namespace {

using zeftest::RatTag;

// The driver started, with values a preview would not use.
class PreviewDriver : public zeftest::StartedDriver {
 public:
  PreviewDriver() {
    Start();
    // Sizes and positions that differ from the preview's own, so that a value which was not
    // changed, or not put back, can be told apart.
    Tag("ImageWidth").SetLongAll(100);
    Tag("ImageLength").SetLongAll(100);
    Tag("XPosition").SetLongAll(10);
    Tag("YPosition").SetLongAll(20);
    // What a preview turns off.
    ScanType.SetLongAll(4);
    Crop.SetLongAll(1);
    Deskew.SetLongAll(1);
    ScanAhead.SetLongAll(1);
  }

  SDKTagBaseC& Tag(const char* name) { return *FindTagByName(name); }
  // The settings that Values compares before and after. One that the preview newly changes has to
  // be added here, or a failure to restore it goes unseen.
  std::vector<SDKTagBaseC*> Settings() {
    return {&Tag("Window"),    &Tag("XResolution"), &ScanType, &Tag("XPosition"), &Tag("YPosition"),
            &Tag("ImageWidth"), &Tag("ImageLength"), &Crop,     &Deskew,           &ScanAhead};
  }

};

// One message as it came through the instance's own record, noted before it is answered.
struct Sent {
  long code;
  long p1;
  void* p2;
};

// What the settings read when the transfer begins.
struct Seen {
  // The starting values here and below are ones no preview should show. If the transfer never
  // starts, the checks fail: the position stays at -1 instead of 0, and a width of 0 does not
  // match a widest width of -1.
  long window = 0;
  SDKRatC xResolution;
  long scanType = 0;
  long xPosition = -1;
  long yPosition = -1;
  long imageWidth = 0;
  long imageLength = 0;
  // The largest width and length the host would be offered then.
  long widestWidth = -1;
  long longestLength = -1;
  long crop = -1;
  long deskew = -1;
  long scanAhead = -1;
  SDKChainRecord next{};
};

class PreviewSessionTest : public zeftest::RootTest {
 protected:
  PreviewSessionTest() {
    // Set before any message can be sent, since Route is a plain function that finds the test
    // through this pointer. Only one such fixture can exist at a time.
    current = this;
    block_.size = sizeof block_;
    // The record's context is the block itself, which Route casts back and passes to the
    // dispatcher. Block and driver then point at each other, so both ways of reaching the driver
    // lead to the same one.
    block_.own = SDKChainRecord{&Route, 0, &block_, 0};
    block_.driver = &driver_;
    driver_.SetInstanceBlock(&block_);
  }
  // Undoes what reaches beyond this object, the preview callback, failing allocations and the
  // static pointer, while the driver still exists, so that the next test starts without them.
  ~PreviewSessionTest() override {
    LkPreviewCallback(nullptr, nullptr, nullptr);
    zefwin::StopFailingAllocations();
    current = nullptr;
  }

  // The host's routing function of the instance's own record.
  static long Route(void* context, long code, long p1, void* p2) {
    PreviewSessionTest& test = *current;
    test.sent_.push_back({code, p1, p2});
    switch (code) {
      // The start of the transfer is the moment to look: the preview's settings are in force now,
      // and the session has put the old ones back by the time it returns. The answer lets a test
      // make the transfer fail here.
      case ZEF_DRV_NSTACK:
        test.Look();
        return test.transferAnswer_;
      case ZEF_DRV_NPAGE:
      case ZEF_DRV_NZONE:
      case ZEF_DRV_FORWARD:
      case ZEF_DRV_EZONE:
      case ZEF_DRV_EPAGE:
      case ZEF_DRV_ESTACK:
        return 0;
      case ZEF_DRV_DATA:
        return -4522;  // a page without data
      default:
        // Everything else goes to the real dispatcher, so settings are read and written as for a
        // host.
        return test.driver_.Dispatch(static_cast<SDKInstanceBlock*>(context), code, p1, p2);
    }
  }

  void Look() {
    PreviewDriver& d = driver_;
    // The values follow the order of Seen's fields. The two -1 are places for the largest sizes,
    // which the calls below fill in.
    seen_ = Seen{d.Tag("Window").GetLong(0),     d.Tag("XResolution").GetRat(), d.ScanType.GetLong(0),
                 d.Tag("XPosition").GetLong(0),  d.Tag("YPosition").GetLong(0), d.Tag("ImageWidth").GetLong(0),
                 d.Tag("ImageLength").GetLong(0), -1,                           -1,
                 d.Crop.GetLong(0),              d.Deskew.GetLong(0),           d.ScanAhead.GetLong(0),
                 {}};
    // Asked through the dispatcher, so that the preview's size is compared with what a host would
    // be offered at this moment. The low halves of the two numbers, 0x0100 and 0x0101, are 256 and
    // 257, the keys of width and length.
    d.Dispatch(&block_, ZEF_CHOICE_GET_LONG, static_cast<long>(0xFFFE0100), &seen_.widestWidth);
    d.Dispatch(&block_, ZEF_CHOICE_GET_LONG, static_cast<long>(0xFFFE0101), &seen_.longestLength);
    d.GetChainRecord(&seen_.next);
  }

  // The values of every setting the preview changes.
  std::vector<long> Values() {
    std::vector<long> values;
    for (SDKTagBaseC* tag : driver_.Settings()) {
      // The resolution is a fraction and adds two values, so ten settings give eleven numbers;
      // read as a long it could lose its denominator.
      if (tag == &driver_.Tag("XResolution")) {
        values.push_back(tag->GetRat().numerator);
        values.push_back(tag->GetRat().denominator);
      } else {
        values.push_back(tag->GetLong(0));
      }
    }
    return values;
  }

  // Picks the messages of one code in the order they came, leaving out the many others that a
  // session sends.
  std::vector<Sent> SentOf(long code) const {
    std::vector<Sent> found;
    for (const Sent& s : sent_)
      if (s.code == code) found.push_back(s);
    return found;
  }

  static PreviewSessionTest* current;
  PreviewDriver driver_;
  SDKInstanceBlock block_{};
  std::vector<Sent> sent_;
  // Set before the session runs; 0 lets the transfer go ahead.
  long transferAnswer_ = 0;
  Seen seen_;
};

PreviewSessionTest* PreviewSessionTest::current = nullptr;

struct PreviewCase {
  const char* what;
  SDKRatC resolution;
  long scanType;
  SDKRatC previewResolution;
  long previewScanType;
};

class PreviewSettingsTest : public PreviewSessionTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewSettingsTest, ThePreviewScansOneWholeSimplexWindowAtMost200DotsPerInch) {
  const PreviewCase& c = GetParam();
  driver_.Tag("XResolution").SetRat(0, c.resolution.numerator, c.resolution.denominator);
  // If the driver did not take the resolution exactly, the case would test something other than
  // its name says.
  ASSERT_EQ(driver_.Tag("XResolution").GetRat(), c.resolution);
  driver_.ScanType.SetLong(0, c.scanType);
  // Taken after the case's own values are set, since these are what the session has to restore.
  const std::vector<long> before = Values();
  void* image = nullptr;
  ASSERT_EQ(driver_.RunKitImageSession(0, &image, nullptr, nullptr), 0);
  EXPECT_NE(image, nullptr);
  EXPECT_EQ(seen_.window, 1);
  EXPECT_EQ(seen_.xResolution, c.previewResolution);
  EXPECT_EQ(seen_.scanType, c.previewScanType) << "as the host's setting of 0x514 came";
  EXPECT_EQ(seen_.xPosition, 0);
  EXPECT_EQ(seen_.yPosition, 0);
  EXPECT_EQ(seen_.imageWidth, seen_.widestWidth);
  EXPECT_EQ(seen_.imageLength, seen_.longestLength);
  // Without this, a largest size of 100 would satisfy the two checks above even if the session had
  // left the width and length alone.
  EXPECT_GT(seen_.imageWidth, 100);
  EXPECT_GT(seen_.imageLength, 100);
  EXPECT_EQ(seen_.crop, 0);
  EXPECT_EQ(seen_.deskew, 0);
  EXPECT_EQ(seen_.scanAhead, 0);
  EXPECT_EQ(Values(), before);
  // After a success the image belongs to the caller, who has to release it.
  LkReleaseImage(image);
}

// Resolutions above 200 come down to 200, as 300 and 201 do, while 150 and 200 stay. Scan type 4
// becomes 3; 2 and 3 are kept.
INSTANTIATE_TEST_SUITE_P(Settings, PreviewSettingsTest,
                         ::testing::Values(PreviewCase{"At300DuplexIs200Simplex", SDKRatC(300), 4, SDKRatC(200), 3},
                                           PreviewCase{"At150Stays", SDKRatC(150), 2, SDKRatC(150), 2},
                                           PreviewCase{"At200Stays", SDKRatC(200), 3, SDKRatC(200), 3},
                                           PreviewCase{"AtJustAbove200", SDKRatC(201), 2, SDKRatC(200), 2}),
                         [](const auto& param) { return param.param.what; });

// The host's next module takes whatever passes on to it.
long NextModule(void*, long, long, void*) { return 0; }

TEST_F(PreviewSessionTest, TheImageModuleIsTheNextModuleOnlyForTheTransfer) {
  long hostContext = 0;
  // The two words and the context have values of their own, so that a record restored only in part
  // is noticed.
  const SDKChainRecord hostNext{&NextModule, 7, &hostContext, 9};
  driver_.SetChainRecord(&hostNext);
  void* image = nullptr;
  ASSERT_EQ(driver_.RunKitImageSession(0, &image, nullptr, nullptr), 0);
  // Seen during the transfer: some module is in the chain, and it is not the host's.
  EXPECT_NE(seen_.next.route, nullptr);
  EXPECT_NE(seen_.next.context, &hostContext);
  SDKChainRecord after{};
  driver_.GetChainRecord(&after);
  EXPECT_EQ(after.route, hostNext.route);
  EXPECT_EQ(after.context, hostNext.context);
  EXPECT_EQ(after.hostWord1, 7);
  EXPECT_EQ(after.hostWord2, 9);
  LkReleaseImage(image);
}

TEST_F(PreviewSessionTest, AFailedTransferIsTheResultAndLeavesNoImage) {
  transferAnswer_ = static_cast<long>(0xEEB90005);  // -4423 from module 5
  const std::vector<long> before = Values();
  void* image = nullptr;
  // The whole number must come back, module included: the high half 0xEEB9 is 61113, less 65536 is
  // -4423, and the low half is the 5.
  EXPECT_EQ(driver_.RunKitImageSession(0, &image, nullptr, nullptr), transferAnswer_);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(Values(), before);
}

// An allocation of the kit that fails: the image, then the image module.
TEST_F(PreviewSessionTest, AnImageOrModuleTheKitCannotMakeIsTheResult) {
  // The number of allocations that still succeed: 0 fails the image itself, 1 lets the image be
  // made and fails the module after it. In the second case the caller must not be given the
  // finished image.
  for (const int made : {0, 1}) {
    SCOPED_TRACE(made);
    const std::vector<long> before = Values();
    void* image = nullptr;
    zefwin::FailAllocationsAfter(made, 1);
    EXPECT_EQ(driver_.RunKitImageSession(0, &image, nullptr, nullptr), SDK_ERR_OUT_OF_MEMORY);
    // Ended before the checks, which call the driver again.
    zefwin::StopFailingAllocations();
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(Values(), before);
    EXPECT_TRUE(SentOf(ZEF_DRV_NSTACK).empty()) << "no transfer";
  }
}

TEST_F(PreviewSessionTest, APreviewHandsTheImageAndItsCallbackOn) {
  EXPECT_EQ(DevicePreviewCallback(&block_, nullptr, 0), 0);
  const std::vector<Sent> handed = SentOf(SDK_MSG_SET_CALLBACK);
  // The callback passes through the record twice, and both messages must carry the same function
  // and an image.
  ASSERT_EQ(handed.size(), 2u);
  for (const Sent& s : handed) {
    EXPECT_EQ(s.p1, reinterpret_cast<long>(&DevicePreviewImageFunc));
    EXPECT_NE(s.p2, nullptr);
  }
}

long droppedEvents = 0;
// Counts in a global, because the driver is given a plain function pointer and no test object.
long HostCallback(long event, long, void*) {
  if (event == SDK_CALLBACK_DROPPED) ++droppedEvents;
  return 0;
}

TEST_F(PreviewSessionTest, AFailedPreviewRemovesAnEarlierCallbackAndAnswersTheFailure) {
  driver_.Dispatch(&block_, SDK_MSG_SET_CALLBACK, reinterpret_cast<long>(&HostCallback), nullptr);
  // Cleared after the callback is installed, so that only what the failing preview drops is
  // counted.
  droppedEvents = 0;
  transferAnswer_ = SDK_ERR_CANCELLED;
  EXPECT_EQ(DevicePreviewCallback(&block_, nullptr, 0), SDK_ERR_CANCELLED);
  const std::vector<Sent> handed = SentOf(SDK_MSG_SET_CALLBACK);
  // The installation above went straight to the dispatcher and past Route, so it is not in this
  // list; both messages come from the preview.
  ASSERT_EQ(handed.size(), 2u);
  for (const Sent& s : handed) {
    EXPECT_EQ(s.p1, 0);
    EXPECT_EQ(s.p2, nullptr);
  }
  // Two messages remove the callback but it is dropped once, as the second finds none left.
  EXPECT_EQ(droppedEvents, 1);
}

TEST_F(PreviewSessionTest, WithoutADriverThereIsNoPreview) {
  block_.driver = nullptr;
  EXPECT_EQ(DevicePreviewCallback(&block_, nullptr, 0), 0);
  // A missing block is treated like a block without a driver: the answer is 0, not an error, and
  // no message is sent.
  EXPECT_EQ(DevicePreviewCallback(nullptr, nullptr, 0), 0);
  EXPECT_TRUE(sent_.empty());
}

}  // namespace
