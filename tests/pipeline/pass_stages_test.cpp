// The pre and post stages pass a run on unchanged while its messages come in
// pipeline order; the pipe source run makes a window of a kit image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/sdkmsg.h"
#include "include/sdkqueue.h"
#include "kit/lk1.h"

namespace {

using Lines = std::vector<std::string>;

// Messages by a short name: WS WD NP SD, L<tag> (TagLong), A<tag> (TagAscii),
// D (data), E<code>, B (bar-code data ready).
SDKMsgC* Make(const std::string& name) {
  // The fixed names have to be tested before the number is parsed: std::stol throws on the rest of
  // a name such as "WS" or "D".
  if (name == "WS") return new SDKMsgWindowStartC(1);
  if (name == "WD") return new SDKMsgWindowDoneC;
  if (name == "NP") return new SDKMsgNextPageC;
  if (name == "SD") return new SDKMsgScanDoneC;
  if (name == "B") return new SDKMsgBardataReadyC;
  if (name == "D") {
    // The eight bytes are never filled in, as the tests compare data messages by type alone.
    auto* data = new SDKMsgDataC<8>;
    data->SetByteCount(8);
    return data;
  }
  // The sign belongs to the number, so "E-4464" gives -4464. A name with a number that starts with
  // neither L nor A becomes an error message.
  const long number = std::stol(name.substr(1));
  if (name[0] == 'L') return new SDKMsgTagLongC(uint16_t(number), 1);
  if (name[0] == 'A') return new SDKMsgTagAsciiC(uint16_t(number), "x");
  return new SDKMsgErrorC(number);
}

// Reverses Make, except that a tag's value is left out. A type that Make cannot build turns into
// "?", which matches no expected list.
std::string NameOf(const SDKMsgC& msg) {
  switch (msg.GetType()) {
    case SDK_MSG_WINDOW_START: return "WS";
    case SDK_MSG_WINDOW_DONE: return "WD";
    case SDK_MSG_NEXTPAGE: return "NP";
    case SDK_MSG_SCAN_DONE: return "SD";
    case SDK_MSG_BARDATAREADY: return "B";
    case SDK_MSG_DATA: return "D";
    case SDK_MSG_TAG_LONG: return std::string("L").append(std::to_string(static_cast<const SDKMsgTagLongC&>(msg).tag));
    case SDK_MSG_TAG_ASCII:
      return std::string("A").append(std::to_string(static_cast<const SDKMsgTagAsciiC&>(msg).tag));
    case SDK_MSG_ERROR: return std::string("E").append(std::to_string(SDKErrorCode(msg)));
    default: return "?";
  }
}

// Takes ownership of the messages it gets. It stops at the first empty moment, so it must run
// after the stage has returned, when nothing more is put in.
Lines Drain(SDKQueueC& queue) {
  Lines lines;
  while (!queue.IsEmpty()) {
    std::unique_ptr<SDKMsgC> msg(queue.Get(0, nullptr, 0));
    lines.push_back(NameOf(*msg));
  }
  return lines;
}

TEST(PassStages, PassTheRunInPipelineOrderAndEndAtAnOutOfOrderMessage) {
  // Data needs a window start or a tag before it; otherwise E-4433 takes the place of the
  // offending message and nothing follows. In WS D L256 the tag comes after data has begun, so the
  // output is WS D E-4433. A repeated WS is dropped, and so are A1 and B ahead of a window, while
  // L2 opens the attributes by itself and lets the next D through. An error from upstream is
  // passed on and ends the stage.
  const struct {
    const char* what;
    Lines in;
    Lines out;
  } cases[] = {
      {"a page", {"WS", "L256", "A270", "D", "D", "WD", "L5000", "NP", "SD"},
       {"WS", "L256", "A270", "D", "D", "WD", "L5000", "NP", "SD"}},
      {"a tag between two data messages", {"WS", "D", "L256", "D", "WD", "SD"}, {"WS", "D", "E-4433"}},
      {"an error ends the stage", {"WS", "L256", "E-4464", "D", "SD"}, {"WS", "L256", "E-4464"}},
      {"a window start right after a window", {"WS", "D", "WD", "WS", "WS", "D", "WD", "SD"},
       {"WS", "D", "WD", "WS", "D", "WD", "SD"}},
      {"text and others outside a window start the attributes", {"A1", "L2", "B", "D", "WD", "SD"},
       {"L2", "D", "WD", "SD"}},
      {"the run's end right after a window", {"WS", "D", "WD", "SD"}, {"WS", "D", "WD", "SD"}},
      {"data outside a window", {"D", "WS", "WD", "SD"}, {"E-4433"}},
  };
  for (const bool pre : {true, false}) {
    for (const auto& c : cases) {
      SDKDriverBaseC driver;
      SDKQueueC in, out;
      // A reference into the driver: both queues must be set through it before the stage function
      // runs.
      SDKDriverBaseC::StageQueues& stage = pre ? driver.GetPreStage() : driver.GetPostStage();
      stage.input = &in;
      stage.output = &out;
      for (const std::string& name : c.in) in.Put(Make(name));
      // Called directly on the test's thread, so the output is complete when the call returns. The
      // whole input was queued beforehand.
      if (pre)
        driver.PreStageThread();
      else
        driver.PostStageThread();
      EXPECT_EQ(Drain(out), c.out) << c.what << (pre ? " (pre)" : " (post)");
      // After an out-of-order message the stage still reads its input to the end, though it passes
      // none of it on.
      if (c.out.back() == "E-4433") {
        EXPECT_TRUE(in.IsEmpty()) << c.what << ": the rest of the run is read";
      }
    }
  }
}

TEST(PipeSource, WithoutAnImageQueuesNothing) {
  SDKDriverBaseC driver;
  SDKQueueC queue;
  // The refusal comes before anything is queued, so a reader never sees a window start without its
  // end.
  EXPECT_EQ(driver.RunPipeSource(nullptr, queue), -4401);
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(PipeSource, MakesOneWindowOfTheImageAndEndsTheRun) {
  std::vector<uint8_t> pixels(50 * 100);
  // The period of 251 is no multiple of the 50-byte line, so neighbouring lines differ and a lost
  // or repeated line changes the result.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 251);
  void* image = nullptr;
  ASSERT_EQ(LkCreateImage(&image), 0);
  // The attributes are set before the pixels are appended, and they agree with the buffer: 50 x
  // 100 pixels of one 8-bit sample make 5000 bytes.
  for (const auto& [tag, value] : {std::pair<long, long>{256, 50}, {257, 100}, {258, 8}, {277, 1}, {262, 1},
                                   {259, 1}, {282, 0x1012C}})
    LkSetImageAttribute(image, tag, value);
  LkAppendImageData(image, pixels.data(), long(pixels.size()));
  LkFinishImage(image);
  SDKDriverBaseC driver;
  SDKQueueC queue;
  EXPECT_EQ(driver.RunPipeSource(image, queue), 0);
  // The image is released before the queue is read, so the queued messages must not depend on it
  // any longer.
  LkReleaseImage(image);
  std::vector<uint8_t> delivered;
  Lines lines;
  while (!queue.IsEmpty()) {
    std::unique_ptr<SDKMsgC> msg(queue.Get(0, nullptr, 0));
    if (const SDKMsgDataBaseC* data = SDKAsData(msg.get()))
      delivered.insert(delivered.end(), data->GetData(), data->GetData() + data->GetByteCount());
    else
      lines.push_back(NameOf(*msg));
  }
  EXPECT_EQ(delivered, pixels);
  // Guards the two checks below: front() and end() - 3 need that many entries, so a shorter list
  // has to stop the test here.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "WS");
  // Only the first message and the last three are fixed; which attributes come between them is
  // left open.
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"WD", "NP", "SD"}));
}

}  // namespace
