// The image-processing stage: one run from a filled input queue to its
// output queue, on the test's thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/ipmgr.h"
#include "include/sdkipstage.h"
#include "tests/platform/com/com_fixture.h"
#include "tests/platform/com/test_pictures.h"
#include "win32/sync.h"

// The factory of this test program's module entry: a driver without tags.
std::unique_ptr<SDKDriverBaseC> CreateDriver() { return std::make_unique<SDKDriverBaseC>(); }

namespace {

using zeftest::Picture;
using Lines = std::vector<std::string>;

// A window's messages as the scan side sends them: start, attributes, data
// in blocks, done.
struct Window {
  long width, length, samples, bits;
  std::vector<uint8_t> data;
};

Window GreyWindow(const Picture& p) { return {p.width, p.height, 1, 8, p.grey}; }

Window BitonalWindow(const Picture& p) {
  Window w{p.width, p.height, 1, 1, {}};
  // Rows are padded to whole bytes: 300 pixels take 38.
  const long row = (p.width + 7) / 8;
  // Starts all black and sets a bit for each light pixel, the leftmost pixel in the highest bit: x
  // = 10 is byte 1, mask 0x80 >> 2 = 0x20.
  w.data.assign(size_t(row * p.height), 0);
  for (long y = 0; y < p.height; ++y)
    for (long x = 0; x < p.width; ++x)
      if (!p.Dark(x, y)) w.data[size_t(y * row + x / 8)] |= uint8_t(0x80 >> (x % 8));  // 1 is white
  return w;
}

class ImageStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_.CreateIPManager();
    SDKImageStageLinkC& link = driver_.GetImageStage();
    link.input = &in_;
    link.output = &out_;
    // The events must exist before the start event can be set. It is set here because the stage
    // runs on the test's own thread and nobody could signal it during Run.
    link.CreateEvents();
    SetEvent(link.startEvent->Get());
  }
  // The switch lies outside the fixture, so it is put back whatever the test did; a test that
  // turned the component off would otherwise spoil the next.
  void TearDown() override { ZefComSetImagingInstalled(TRUE); }

  SDKImageStageSettingsC& Settings() { return driver_.GetImageStage().settings; }
  void Send(SDKMsgC* msg) { in_.Put(msg); }
  // Sends the attributes before the extra tags and those before the first data, so extra tags
  // arrive inside the window but ahead of its image.
  void SendWindow(const Window& w, std::vector<SDKMsgC*> extraTags = {}) {
    Send(new SDKMsgWindowStartC(1));
    const std::pair<uint16_t, long> tags[] = {{256, w.width}, {257, w.length}, {277, w.samples},
                                              {258, w.bits},  {262, 1}, {259, 1}};
    for (const auto& [tag, value] : tags) Send(new SDKMsgTagLongC(tag, value));
    Send(new SDKMsgTagRatC(282, 300, 1));
    for (SDKMsgC* msg : extraTags) Send(msg);
    for (size_t at = 0; at < w.data.size(); at += 1000) {
      auto* data = new SDKMsgDataC<1000>;
      // The last block may be shorter: the 19200 bytes of a 160 by 120 grey page make 19 full
      // blocks and one of 200. The byte count tells how much of the block is valid.
      const size_t n = std::min<size_t>(1000, w.data.size() - at);
      std::copy(w.data.begin() + long(at), w.data.begin() + long(at + n), data->GetData());
      data->SetByteCount(uint32_t(n));
      Send(data);
    }
    Send(new SDKMsgWindowDoneC);
  }
  // Runs the stage on this thread; the input must end the run.
  void Run() { driver_.ImageProcessingThread(); }

  // The output, one line per message ("D" lines count the bytes).
  Lines Output() {
    Lines lines;
    // The bytes of all data messages end up joined in bytes_, across windows, and belong to the
    // latest call only; a test must call Output before it looks at them.
    bytes_.clear();
    while (!out_.IsEmpty()) {
      // Get hands the message over, and the pointer frees it once its line is written.
      std::unique_ptr<SDKMsgC> msg(out_.Get(0, nullptr, 0));
      switch (msg->GetType()) {
        case SDK_MSG_WINDOW_START: lines.push_back("WS"); break;
        case SDK_MSG_WINDOW_DONE: lines.push_back("WD"); break;
        case SDK_MSG_SCAN_DONE: lines.push_back("SD"); break;
        case SDK_MSG_NEXTPAGE: lines.push_back("NP"); break;
        case SDK_MSG_BARDATAREADY: lines.push_back("B"); break;
        case SDK_MSG_ERROR: lines.push_back("E" + std::to_string(SDKErrorCode(*msg))); break;
        case SDK_MSG_TAG_LONG: {
          const auto& t = static_cast<SDKMsgTagLongC&>(*msg);
          lines.push_back("L" + std::to_string(t.tag) + "=" + std::to_string(t.value));
          break;
        }
        case SDK_MSG_TAG_ASCII: {
          const auto& t = static_cast<SDKMsgTagAsciiC&>(*msg);
          lines.push_back("A" + std::to_string(t.tag) + "=" + t.GetText());
          break;
        }
        case SDK_MSG_TAG_RAT: lines.push_back("R" + std::to_string(static_cast<SDKMsgTagRatC&>(*msg).tag)); break;
        case SDK_MSG_DATA: {
          const SDKMsgDataBaseC* d = SDKAsData(msg.get());
          // Goes by the byte count and not by the block's capacity, so a data message may give a D
          // line and no bytes.
          bytes_.insert(bytes_.end(), d->GetData(), d->GetData() + d->GetByteCount());
          lines.push_back("D");
          break;
        }
        default: lines.push_back("?"); break;
      }
    }
    return lines;
  }
  static bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Gives lines.size() for a line that is not there, which must be ruled out before the result is
  // used as an index.
  static size_t IndexOf(const Lines& lines, const std::string& line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }
  bool DoneSet() { return WaitForSingleObject(driver_.GetImageStage().doneEvent->Get(), 0) == WAIT_OBJECT_0; }

  SDKDriverBaseC driver_;
  SDKQueueC in_;
  SDKQueueC out_;
  std::vector<uint8_t> bytes_;
};

TEST_F(ImageStageTest, WithProcessingOffAWindowPassesTheKitSourceUnchanged) {
  ZefComSetImagingInstalled(FALSE);  // no component object may be needed
  Picture page(64, 20);
  page.Fill(10, 5, 30, 15, 40);
  Send(new SDKMsgTagLongC(5000, 1));  // before the window: parked
  SendWindow(GreyWindow(page), {new SDKMsgTagAsciiC(5001, "note")});
  Send(new SDKMsgNextPageC);
  Send(new SDKMsgScanDoneC);
  Run();
  const Lines lines = Output();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "WS");
  EXPECT_EQ(bytes_, page.grey);
  EXPECT_TRUE(Has(lines, "L256=64"));
  // The window's own tags and the parked ones follow its data, then its end.
  const size_t lastData = size_t(std::find(lines.rbegin(), lines.rend(), "D").base() - lines.begin()) - 1;
  // base() of the reverse search points one past the last D, hence the 1 taken off: with the last
  // D at index 9 it gives 10 - 1.
  EXPECT_GT(IndexOf(lines, "L5000=1"), lastData);
  EXPECT_GT(IndexOf(lines, "A5001=note"), lastData);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"WD", "NP", "SD"}));
  EXPECT_TRUE(DoneSet());
}

// Both passes use one driver, so the second also shows that the stage can run again after a
// scan-done.
TEST_F(ImageStageTest, DeskewTakesTheGeometryChainForGreyAndTheProcessingChainForBitonal) {
  for (const bool bitonal : {false, true}) {
    Picture page(160, 120);
    page.SlantedBlock(30, 40, 130, 70, 0.1);
    Settings().processingOn = true;
    Settings().geometry.deskew = 1;
    SendWindow(bitonal ? BitonalWindow(page) : GreyWindow(page));
    Send(new SDKMsgScanDoneC);
    Run();
    const Lines lines = Output();
    ASSERT_EQ(lines.back(), "SD") << bitonal;
    Picture out(160, 120);
    if (bitonal) {
      // 160 pixels make rows of 20 bytes. The bits are spread to 255 for white and 0 for black, so
      // that one edge check serves both kinds of window.
      for (long y = 0; y < 120; ++y)
        for (long x = 0; x < 160; ++x)
          out.At(x, y) = (bytes_[size_t(y * 20 + x / 8)] >> (7 - x % 8) & 1) ? 255 : 0;
    } else {
      ASSERT_EQ(bytes_.size(), out.grey.size());
      out.grey = bytes_;
    }
    // A straightened block has its top in the same row, give or take one, at all columns looked
    // at; 40 to 120 stays clear of the block's ends at 30 and 130.
    const std::vector<long> edge = out.TopEdge(40, 120);
    EXPECT_LE(*std::max_element(edge.begin(), edge.end()) - *std::min_element(edge.begin(), edge.end()), 1)
        << (bitonal ? "bitonal" : "grey");
  }
}

TEST_F(ImageStageTest, FilterChainWorksOnBitonalWindowsOnly) {
  Settings().processingOn = true;
  Settings().filterEnabled = 1;
  Settings().filterParameters = "Invert()";
  Picture page(16, 4);
  page.Fill(0, 0, 8, 4, 0);
  SendWindow(GreyWindow(page));
  SendWindow(BitonalWindow(page));
  Send(new SDKMsgScanDoneC);
  Run();
  // Called for its side effect: it fills bytes_ with the data of both windows, 64 grey bytes and
  // then 8 bitonal ones (4 rows of 2).
  Output();
  ASSERT_EQ(bytes_.size(), 64u + 8u);
  EXPECT_TRUE(std::equal(page.grey.begin(), page.grey.end(), bytes_.begin()));  // grey: unchanged
  const std::vector<uint8_t> inverted(bytes_.begin() + 64, bytes_.end());
  // Black left half, white right half, inverted; 1 is white.
  EXPECT_EQ(inverted, (std::vector<uint8_t>{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}));
}

TEST_F(ImageStageTest, DetectionResultsFollowTheUnchangedWindow) {
  Settings().processingOn = true;
  Settings().barcodeEnabled = 1;
  Settings().barcodeParameters = "types=1";
  Settings().barcodeTypes = {4, 0, 8};
  Picture page(300, 40);
  page.TestCode("Q", 20, 3);
  const Window window = BitonalWindow(page);
  SendWindow(window, {new SDKMsgTagLongC(5000, 2)});
  Send(new SDKMsgScanDoneC);
  Run();
  const Lines lines = Output();
  EXPECT_EQ(bytes_, window.data);
  const size_t type = IndexOf(lines, "L1730=4");
  ASSERT_LT(type, lines.size());
  EXPECT_EQ(lines[type + 1], "A1735=Q");
  EXPECT_EQ(lines[type + 6], "B");
  EXPECT_EQ(lines[type + 7], "L5000=2");
  EXPECT_EQ(lines[type + 8], "WD");
  ASSERT_NE(driver_.GetIPManager(), nullptr);
  EXPECT_EQ(driver_.GetIPManager()->GetOperationCount(), 1);  // 0 and 8 are left out
}

// A side that ends early gets no WD, but the parked tag and the stage's own 1448=1 still go out
// before the error. The size tag 256 does not show in either case.
TEST_F(ImageStageTest, SideEndingEarlySendsTheWindowItHad) {
  const struct {
    bool afterData;
    Lines expected;
  } cases[] = {
      {false, {"WS", "L5000=1", "L1448=1", "E-4464", "SD"}},
      {true, {"WS", "L30785=0", "D", "L5000=1", "L1448=1", "E-4464", "SD"}},
  };
  for (const auto& c : cases) {
    Send(new SDKMsgWindowStartC(1));
    Send(new SDKMsgTagLongC(256, 8));
    Send(new SDKMsgTagLongC(5000, 1));
    Send(new SDKMsgTagLongC(1448, 0));  // the stage sends its own
    if (c.afterData) {
      auto* data = new SDKMsgDataC<16>;
      data->SetByteCount(8);
      Send(data);
      Send(new SDKMsgTagLongC(257, 3));  // size tags inside the data are dropped
    }
    Send(new SDKMsgErrorC(SDK_ERR_SIDE_ENDED));
    Send(new SDKMsgScanDoneC);
    Run();
    EXPECT_EQ(Output(), c.expected) << c.afterData;
    // The D of the second case is an empty data message: the 8 bytes sent in do not come out.
    EXPECT_TRUE(bytes_.empty());
  }
}

TEST_F(ImageStageTest, RunEndsWithOneFinalMessageAndReadsItsInputToTheEnd) {
  const struct {
    const char* what;
    bool installed;
    std::vector<SDKMsgC*> input;
    Lines expected;
  } cases[] = {
      {"first message ends the run", true, {new SDKMsgScanDoneC}, {"SD"}},
      {"an error passes unchanged", true, {new SDKMsgTagLongC(1300, 2), new SDKMsgErrorC(-4701)}, {"E-4701"}},
      {"data outside a window", true,
       {new SDKMsgDataC<4>, new SDKMsgWindowStartC(1), new SDKMsgScanDoneC}, {"E-4433"}},
      {"window start inside a window", true,
       {new SDKMsgWindowStartC(1), new SDKMsgWindowStartC(1), new SDKMsgScanDoneC}, {"E-4433"}},
      {"component not installed", false, {new SDKMsgWindowStartC(1), new SDKMsgScanDoneC}, {"E-4614"}},
  };
  for (const auto& c : cases) {
    ZefComSetImagingInstalled(c.installed ? TRUE : FALSE);
    // Turns processing on just where the component is missing, as that makes the stage ask for it;
    // in the other cases the run ends for a reason in its input.
    Settings().processingOn = !c.installed;
    Settings().filterEnabled = c.installed ? 0 : 1;
    for (SDKMsgC* msg : c.input) Send(msg);
    Run();
    EXPECT_EQ(Output(), c.expected) << c.what;
    // Messages behind the one that ended the run must be taken out too: in the third case the
    // first message fails the run while two more still wait.
    EXPECT_TRUE(in_.IsEmpty()) << c.what;
    EXPECT_TRUE(DoneSet()) << c.what;
  }
}

TEST_F(ImageStageTest, NextWindowMayFollowWithoutAPageBetween) {
  Picture page(8, 2);
  SendWindow(GreyWindow(page));
  SendWindow(GreyWindow(page));
  Send(new SDKMsgScanDoneC);
  Run();
  const Lines lines = Output();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "WS"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "WD"), 2);
  EXPECT_EQ(bytes_.size(), 32u);
  EXPECT_EQ(lines.back(), "SD");
}

}  // namespace
